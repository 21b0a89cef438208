#include "scene/DIVAGrid.h"

DIVAGrid::DIVAGrid()
{
    DeclareTypeRecord<DIVAGrid, DIVALuaObject>(this);
}
