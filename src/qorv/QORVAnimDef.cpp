/*
 * Constructor only: declares QORVAnimDef's type record with DIVALuaObject as its base.
 */
#include "qorv/QORVAnimDef.h"

QORVAnimDef::QORVAnimDef()
{
    DeclareTypeRecord<QORVAnimDef, DIVALuaObject>(this);
}
