#include "scene/DIVAGfxQuadDeck2D.h"

DIVAGfxQuadDeck2D::DIVAGfxQuadDeck2D()
{
    DeclareTypeRecord<DIVAGfxQuadDeck2D, DIVALuaObject>(this);
}
