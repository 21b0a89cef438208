/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAGrid.h"

DIVAGrid::DIVAGrid()
{
    DeclareTypeRecord<DIVAGrid, DIVALuaObject>(this);
}
