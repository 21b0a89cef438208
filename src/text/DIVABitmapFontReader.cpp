/*
 * Records the type with DIVALuaObject as its parent type at construction.
 */
#include "text/DIVABitmapFontReader.h"

DIVABitmapFontReader::DIVABitmapFontReader()
{
    DeclareTypeRecord<DIVABitmapFontReader, DIVALuaObject>(this);
}
