/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVALayer.h"

DIVALayer::DIVALayer()
{
    DeclareTypeRecord<DIVALayer, DIVALuaObject>(this);
}
