/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAStreamReader.h"

DIVAStreamReader::DIVAStreamReader()
{
    DeclareTypeRecord<DIVAStreamReader, DIVALuaObject>(this);
}
