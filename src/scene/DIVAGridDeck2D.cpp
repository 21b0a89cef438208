#include "scene/DIVAGridDeck2D.h"

DIVAGridDeck2D::DIVAGridDeck2D()
{
    DeclareTypeRecord<DIVAGridDeck2D, DIVALuaObject>(this);
}
