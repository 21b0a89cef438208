/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAStreamWriter.h"

DIVAStreamWriter::DIVAStreamWriter()
{
    DeclareTypeRecord<DIVAStreamWriter, DIVALuaObject>(this);
}
