#include "animation/QORVAnimDefX.h"

#include "data/ResourcePackage.h"

QORVAnimDefX::QORVAnimDefX()
{
    DeclareTypeRecord<QORVAnimDefX, QORVResource>(this);
}

bool QORVAnimDefX::Load(ResourceEntry entry)
{
    QORVResource::Load(entry);
    if (!CheckResourceHeader(entry.stream, ResourceTag("XANM")))
        return false;
    // The body reader comes with its subsystem; until then nothing loads.
    return false;
}
