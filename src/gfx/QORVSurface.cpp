#include "gfx/QORVSurface.h"

#include "data/ResourcePackage.h"

QORVSurface::QORVSurface()
{
    DeclareTypeRecord<QORVSurface, QORVResource>(this);
}

bool QORVSurface::Load(ResourceEntry entry)
{
    // The header is not checked: the package chose this class by it.
    QORVResource::Load(entry);
    // The body reader comes with its subsystem; until then nothing loads.
    return false;
}
