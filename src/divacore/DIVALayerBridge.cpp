/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVALayerBridge.h"

DIVALayerBridge::DIVALayerBridge()
{
    DeclareTypeRecord<DIVALayerBridge, DIVALuaObject>(this);
}
