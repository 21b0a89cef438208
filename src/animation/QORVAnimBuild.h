#pragma once
// An animation build, the package resource of tag "BLD1".

#include "data/QORVResource.h"

class QORVAnimBuild : public QORVResource {
    DIVA_FACTORY_CLASS(QORVAnimBuild)

    QORVAnimBuild();

    bool Load(ResourceEntry entry) override;
};
