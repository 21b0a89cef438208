#pragma once
// A model, the package resource of tag "MDL1".

#include "qorv/QORVResource.h"

class QORVModel : public QORVResource {
    DIVA_FACTORY_CLASS(QORVModel)

    QORVModel();

    bool Load(ResourceEntry entry) override;
};
