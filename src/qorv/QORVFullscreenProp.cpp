/*
 * Constructor only: declares QORVFullscreenProp's type record with DIVALuaObject as its base.
 */
#include "qorv/QORVFullscreenProp.h"

QORVFullscreenProp::QORVFullscreenProp()
{
    DeclareTypeRecord<QORVFullscreenProp, DIVALuaObject>(this);
}
