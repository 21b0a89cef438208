#include "gfx/DIVAVertexFormat.h"

DIVAVertexFormat::DIVAVertexFormat()
{
    DeclareTypeRecord<DIVAVertexFormat, DIVALuaObject>(this);
}
