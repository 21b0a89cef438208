#include "gfx/DIVATexture.h"

DIVATexture::DIVATexture()
{
    DeclareTypeRecord<DIVATexture, DIVALuaObject>(this);
}
