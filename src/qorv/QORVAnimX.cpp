/*
 * Constructor only: declares QORVAnimX's type record with DIVALuaObject as its base.
 */
#include "qorv/QORVAnimX.h"

QORVAnimX::QORVAnimX()
{
    DeclareTypeRecord<QORVAnimX, DIVALuaObject>(this);
}
