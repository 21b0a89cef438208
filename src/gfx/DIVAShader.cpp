#include "gfx/DIVAShader.h"

DIVAShader::DIVAShader()
{
    DeclareTypeRecord<DIVAShader, DIVALuaObject>(this);
}
