/*
 * The constructor declares DIVAAnimCurve's type record with DIVALuaObject as its base.
 */
#include "divacore/DIVAAnimCurve.h"

DIVAAnimCurve::DIVAAnimCurve()
{
    DeclareTypeRecord<DIVAAnimCurve, DIVALuaObject>(this);
}
