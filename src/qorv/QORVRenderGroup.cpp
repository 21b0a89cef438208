/*
 * Constructor only: declares QORVRenderGroup's type record with DIVALuaObject as its base.
 */
#include "qorv/QORVRenderGroup.h"

QORVRenderGroup::QORVRenderGroup()
{
    DeclareTypeRecord<QORVRenderGroup, DIVALuaObject>(this);
}
