/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAXmlParser.h"

DIVAXmlParser::DIVAXmlParser()
{
    DeclareTypeRecord<DIVAXmlParser, DIVALuaObject>(this);
}
