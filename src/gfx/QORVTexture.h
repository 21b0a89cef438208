#pragma once
// A rectangle of a surface, the package resource of tag "TEX1".

#include "data/QORVResource.h"

class QORVTexture : public QORVResource {
    DIVA_FACTORY_CLASS(QORVTexture)

    QORVTexture();

    bool Load(ResourceEntry entry) override;
};
