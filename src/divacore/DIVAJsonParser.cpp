/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAJsonParser.h"

DIVAJsonParser::DIVAJsonParser()
{
    DeclareTypeRecord<DIVAJsonParser, DIVALuaObject>(this);
}
