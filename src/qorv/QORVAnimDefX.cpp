/*
 * Constructor only: declares QORVAnimDefX's type record with DIVALuaObject as its base.
 */
#include "qorv/QORVAnimDefX.h"

QORVAnimDefX::QORVAnimDefX()
{
    DeclareTypeRecord<QORVAnimDefX, DIVALuaObject>(this);
}
