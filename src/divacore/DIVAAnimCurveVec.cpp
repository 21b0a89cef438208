/*
 * The constructor declares DIVAAnimCurveVec's type record with DIVALuaObject as its base.
 */
#include "divacore/DIVAAnimCurveVec.h"

DIVAAnimCurveVec::DIVAAnimCurveVec()
{
    DeclareTypeRecord<DIVAAnimCurveVec, DIVALuaObject>(this);
}
