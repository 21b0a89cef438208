#include "gfx/DIVALayerBridge.h"

DIVALayerBridge::DIVALayerBridge()
{
    DeclareTypeRecord<DIVALayerBridge, DIVALuaObject>(this);
}
