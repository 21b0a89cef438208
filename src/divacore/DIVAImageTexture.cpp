/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAImageTexture.h"

DIVAImageTexture::DIVAImageTexture()
{
    DeclareTypeRecord<DIVAImageTexture, DIVALuaObject>(this);
}
