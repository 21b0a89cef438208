/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAMemStream.h"

DIVAMemStream::DIVAMemStream()
{
    DeclareTypeRecord<DIVAMemStream, DIVALuaObject>(this);
}
