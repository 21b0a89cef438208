#include "gfx/QORVRenderTarget.h"

QORVRenderTarget::QORVRenderTarget()
{
    DeclareTypeRecord<QORVRenderTarget, DIVALuaObject>(this);
}
