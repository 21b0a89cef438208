#include "animation/QORVModel.h"

#include "data/ResourcePackage.h"

QORVModel::QORVModel()
{
    DeclareTypeRecord<QORVModel, QORVResource>(this);
}

bool QORVModel::Load(ResourceEntry entry)
{
    QORVResource::Load(entry);
    if (!CheckResourceHeader(entry.stream, ResourceTag("MDL1")))
        return false;
    // The body reader comes with its subsystem; until then nothing loads.
    return false;
}
