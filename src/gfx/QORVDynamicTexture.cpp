#include "gfx/QORVDynamicTexture.h"

QORVDynamicTexture::QORVDynamicTexture()
{
    DeclareTypeRecord<QORVDynamicTexture, DIVALuaObject>(this);
}
