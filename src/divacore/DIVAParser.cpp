/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAParser.h"

DIVAParser::DIVAParser()
{
    DeclareTypeRecord<DIVAParser, DIVALuaObject>(this);
}
