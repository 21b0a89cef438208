#include "scene/DIVALayer.h"

DIVALayer::DIVALayer()
{
    DeclareTypeRecord<DIVALayer, DIVALuaObject>(this);
}
