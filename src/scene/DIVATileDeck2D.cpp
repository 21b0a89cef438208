#include "scene/DIVATileDeck2D.h"

DIVATileDeck2D::DIVATileDeck2D()
{
    DeclareTypeRecord<DIVATileDeck2D, DIVALuaObject>(this);
}
