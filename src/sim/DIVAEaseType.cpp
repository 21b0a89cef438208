#include "sim/DIVAEaseType.h"

DIVAEaseType::DIVAEaseType()
{
    DeclareTypeRecord<DIVAEaseType, DIVALuaObject>(this);
}
