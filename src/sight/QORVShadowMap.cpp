/*
 * The constructor records this class's type with DIVALuaObject as its only base.
 */
#include "sight/QORVShadowMap.h"

QORVShadowMap::QORVShadowMap()
{
    DeclareTypeRecord<QORVShadowMap, DIVALuaObject>(this);
}
