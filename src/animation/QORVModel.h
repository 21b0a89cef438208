#pragma once
// A model, the package resource of tag "MDL1".

#include "data/QORVResource.h"

class QORVModel : public QORVResource {
    DIVA_FACTORY_CLASS(QORVModel)

    QORVModel();

    bool Load(ResourceEntry entry) override;
};
