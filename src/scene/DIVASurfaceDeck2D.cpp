#include "scene/DIVASurfaceDeck2D.h"

DIVASurfaceDeck2D::DIVASurfaceDeck2D()
{
    DeclareTypeRecord<DIVASurfaceDeck2D, DIVALuaObject>(this);
}
