#include "sim/DIVAAnim.h"

DIVAAnim::DIVAAnim()
{
    DeclareTypeRecord<DIVAAnim, DIVALuaObject>(this);
}
