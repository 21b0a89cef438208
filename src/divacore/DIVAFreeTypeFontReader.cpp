/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAFreeTypeFontReader.h"

DIVAFreeTypeFontReader::DIVAFreeTypeFontReader()
{
    DeclareTypeRecord<DIVAFreeTypeFontReader, DIVALuaObject>(this);
}
