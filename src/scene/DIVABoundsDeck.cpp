#include "scene/DIVABoundsDeck.h"

DIVABoundsDeck::DIVABoundsDeck()
{
    DeclareTypeRecord<DIVABoundsDeck, DIVALuaObject>(this);
}
