#pragma once
// A keyframe animation, the package resource of tag "XANM".

#include "data/QORVResource.h"

class QORVAnimDefX : public QORVResource {
    DIVA_FACTORY_CLASS(QORVAnimDefX)

    QORVAnimDefX();

    bool Load(ResourceEntry entry) override;
};
