/*
 * The constructor declares DIVAAnimCurveQuat's type record with DIVALuaObject as its base.
 */
#include "divacore/DIVAAnimCurveQuat.h"

DIVAAnimCurveQuat::DIVAAnimCurveQuat()
{
    DeclareTypeRecord<DIVAAnimCurveQuat, DIVALuaObject>(this);
}
