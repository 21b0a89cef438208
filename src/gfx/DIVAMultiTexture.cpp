#include "gfx/DIVAMultiTexture.h"

DIVAMultiTexture::DIVAMultiTexture()
{
    DeclareTypeRecord<DIVAMultiTexture, DIVALuaObject>(this);
}
