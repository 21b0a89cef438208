#include "gfx/QORVFullscreenProp.h"

QORVFullscreenProp::QORVFullscreenProp()
{
    DeclareTypeRecord<QORVFullscreenProp, DIVALuaObject>(this);
}
