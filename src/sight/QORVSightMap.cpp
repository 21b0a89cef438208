/*
 * The constructor records this class's type with DIVALuaObject as its only base.
 */
#include "sight/QORVSightMap.h"

QORVSightMap::QORVSightMap()
{
    DeclareTypeRecord<QORVSightMap, DIVALuaObject>(this);
}
