#include "scene/DIVADeckRemapper.h"

DIVADeckRemapper::DIVADeckRemapper()
{
    DeclareTypeRecord<DIVADeckRemapper, DIVALuaObject>(this);
}
