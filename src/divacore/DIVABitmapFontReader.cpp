/*
 * The constructor declares DIVABitmapFontReader's type record with DIVALuaObject as its base.
 */
#include "divacore/DIVABitmapFontReader.h"

DIVABitmapFontReader::DIVABitmapFontReader()
{
    DeclareTypeRecord<DIVABitmapFontReader, DIVALuaObject>(this);
}
