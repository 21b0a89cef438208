#include "sim/DIVAAnimCurveQuat.h"

DIVAAnimCurveQuat::DIVAAnimCurveQuat()
{
    DeclareTypeRecord<DIVAAnimCurveQuat, DIVALuaObject>(this);
}
