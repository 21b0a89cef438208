#include "sim/DIVAAnimCurveVec.h"

DIVAAnimCurveVec::DIVAAnimCurveVec()
{
    DeclareTypeRecord<DIVAAnimCurveVec, DIVALuaObject>(this);
}
