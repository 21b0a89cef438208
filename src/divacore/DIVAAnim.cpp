/*
 * The constructor declares DIVAAnim's type record with DIVALuaObject as its base.
 */
#include "divacore/DIVAAnim.h"

DIVAAnim::DIVAAnim()
{
    DeclareTypeRecord<DIVAAnim, DIVALuaObject>(this);
}
