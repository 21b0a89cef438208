/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAHashWriter.h"

DIVAHashWriter::DIVAHashWriter()
{
    DeclareTypeRecord<DIVAHashWriter, DIVALuaObject>(this);
}
