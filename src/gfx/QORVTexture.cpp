#include "gfx/QORVTexture.h"

#include "data/ResourcePackage.h"

QORVTexture::QORVTexture()
{
    DeclareTypeRecord<QORVTexture, QORVResource>(this);
}

bool QORVTexture::Load(ResourceEntry entry)
{
    // The header is not checked: the package chose this class by it.
    QORVResource::Load(entry);
    // The body reader comes with its subsystem; until then nothing loads.
    return false;
}
