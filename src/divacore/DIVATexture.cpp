/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVATexture.h"

DIVATexture::DIVATexture()
{
    DeclareTypeRecord<DIVATexture, DIVALuaObject>(this);
}
