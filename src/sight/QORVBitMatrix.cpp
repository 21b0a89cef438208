/*
 * The constructor records this class's type with DIVALuaObject as its only base.
 */
#include "sight/QORVBitMatrix.h"

QORVBitMatrix::QORVBitMatrix()
{
    DeclareTypeRecord<QORVBitMatrix, DIVALuaObject>(this);
}
