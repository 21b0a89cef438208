#pragma once
// A texture surface, the package resource of tag "SRF1".

#include "data/QORVResource.h"

class QORVSurface : public QORVResource {
    DIVA_FACTORY_CLASS(QORVSurface)

    QORVSurface();

    bool Load(ResourceEntry entry) override;
};
