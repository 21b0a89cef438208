/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAMultiTexture.h"

DIVAMultiTexture::DIVAMultiTexture()
{
    DeclareTypeRecord<DIVAMultiTexture, DIVALuaObject>(this);
}
