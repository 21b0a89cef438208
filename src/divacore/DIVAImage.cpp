/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAImage.h"

DIVAImage::DIVAImage()
{
    DeclareTypeRecord<DIVAImage, DIVALuaObject>(this);
}
