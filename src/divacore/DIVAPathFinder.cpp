/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAPathFinder.h"

DIVAPathFinder::DIVAPathFinder()
{
    DeclareTypeRecord<DIVAPathFinder, DIVALuaObject>(this);
}
