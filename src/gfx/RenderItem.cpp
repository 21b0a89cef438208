#include "gfx/RenderItem.h"

RenderItem::RenderItem()
{
    DeclareTypeRecord<RenderItem, DIVALuaObject>(this);
}
