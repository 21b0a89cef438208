#include "gfx/QORVRenderGroup.h"

QORVRenderGroup::QORVRenderGroup()
{
    DeclareTypeRecord<QORVRenderGroup, DIVALuaObject>(this);
}
