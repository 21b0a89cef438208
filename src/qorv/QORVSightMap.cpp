#include "qorv/QORVSightMap.h"

QORVSightMap::QORVSightMap()
{
    DeclareTypeRecord<QORVSightMap, DIVALuaObject>(this);
}
