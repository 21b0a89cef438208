/*
 * Constructor only: declares QORVRenderTarget's type record with DIVALuaObject as its base.
 */
#include "qorv/QORVRenderTarget.h"

QORVRenderTarget::QORVRenderTarget()
{
    DeclareTypeRecord<QORVRenderTarget, DIVALuaObject>(this);
}
