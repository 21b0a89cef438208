#include "scene/DIVAGfxQuad2D.h"

DIVAGfxQuad2D::DIVAGfxQuad2D()
{
    DeclareTypeRecord<DIVAGfxQuad2D, DIVALuaObject>(this);
}
