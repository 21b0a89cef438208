#include "scene/DIVAPathFinder.h"

DIVAPathFinder::DIVAPathFinder()
{
    DeclareTypeRecord<DIVAPathFinder, DIVALuaObject>(this);
}
