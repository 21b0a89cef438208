/*
 * Registers QORVAnimX's type record with DIVALuaObject as its parent.
 */
#include "animation/QORVAnimX.h"

QORVAnimX::QORVAnimX()
{
    DeclareTypeRecord<QORVAnimX, DIVALuaObject>(this);
}
