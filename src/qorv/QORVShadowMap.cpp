#include "qorv/QORVShadowMap.h"

QORVShadowMap::QORVShadowMap()
{
    DeclareTypeRecord<QORVShadowMap, DIVALuaObject>(this);
}
