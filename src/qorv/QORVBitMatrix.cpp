/*
 * Constructor only: declares QORVBitMatrix's type record with DIVALuaObject as its base.
 */
#include "qorv/QORVBitMatrix.h"

QORVBitMatrix::QORVBitMatrix()
{
    DeclareTypeRecord<QORVBitMatrix, DIVALuaObject>(this);
}
