#include "animation/QORVAnimBuild.h"

#include "data/ResourcePackage.h"

QORVAnimBuild::QORVAnimBuild()
{
    DeclareTypeRecord<QORVAnimBuild, QORVResource>(this);
}

bool QORVAnimBuild::Load(ResourceEntry entry)
{
    QORVResource::Load(entry);
    if (!CheckResourceHeader(entry.stream, ResourceTag("BLD1")))
        return false;
    // The body reader comes with its subsystem; until then nothing loads.
    return false;
}
