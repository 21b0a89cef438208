#include "animation/QORVAnimDef.h"

#include "data/ResourcePackage.h"

QORVAnimDef::QORVAnimDef()
{
    DeclareTypeRecord<QORVAnimDef, QORVResource>(this);
}

bool QORVAnimDef::Load(ResourceEntry entry)
{
    QORVResource::Load(entry);
    if (!CheckResourceHeader(entry.stream, ResourceTag("ANM1")))
        return false;
    // The body reader comes with its subsystem; until then nothing loads.
    return false;
}
