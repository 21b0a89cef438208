/*
 * The constructor records this class's type with DIVALuaObject as its only base.
 */
#include "sight/QORVTriangulator2D.h"

QORVTriangulator2D::QORVTriangulator2D()
{
    DeclareTypeRecord<QORVTriangulator2D, DIVALuaObject>(this);
}
