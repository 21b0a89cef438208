/*
 * The constructor declares DIVABoundsDeck's type record with DIVALuaObject as its base.
 */
#include "divacore/DIVABoundsDeck.h"

DIVABoundsDeck::DIVABoundsDeck()
{
    DeclareTypeRecord<DIVABoundsDeck, DIVALuaObject>(this);
}
