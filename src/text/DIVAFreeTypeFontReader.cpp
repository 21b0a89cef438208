/*
 * Records the type with DIVALuaObject as its parent type at construction.
 */
#include "text/DIVAFreeTypeFontReader.h"

DIVAFreeTypeFontReader::DIVAFreeTypeFontReader()
{
    DeclareTypeRecord<DIVAFreeTypeFontReader, DIVALuaObject>(this);
}
