#include "sim/DIVAAnimCurve.h"

DIVAAnimCurve::DIVAAnimCurve()
{
    DeclareTypeRecord<DIVAAnimCurve, DIVALuaObject>(this);
}
