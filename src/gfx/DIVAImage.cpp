#include "gfx/DIVAImage.h"

DIVAImage::DIVAImage()
{
    DeclareTypeRecord<DIVAImage, DIVALuaObject>(this);
}
