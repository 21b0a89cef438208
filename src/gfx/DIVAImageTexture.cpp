#include "gfx/DIVAImageTexture.h"

DIVAImageTexture::DIVAImageTexture()
{
    DeclareTypeRecord<DIVAImageTexture, DIVALuaObject>(this);
}
