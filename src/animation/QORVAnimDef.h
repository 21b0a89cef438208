#pragma once
// An animation bank, the package resource of tag "ANM1".

#include "data/QORVResource.h"

class QORVAnimDef : public QORVResource {
    DIVA_FACTORY_CLASS(QORVAnimDef)

    QORVAnimDef();

    bool Load(ResourceEntry entry) override;
};
