/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAVertexFormat.h"

DIVAVertexFormat::DIVAVertexFormat()
{
    DeclareTypeRecord<DIVAVertexFormat, DIVALuaObject>(this);
}
