#include "scene/DIVAGfxQuadListDeck2D.h"

DIVAGfxQuadListDeck2D::DIVAGfxQuadListDeck2D()
{
    DeclareTypeRecord<DIVAGfxQuadListDeck2D, DIVALuaObject>(this);
}
