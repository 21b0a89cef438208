/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAShader.h"

DIVAShader::DIVAShader()
{
    DeclareTypeRecord<DIVAShader, DIVALuaObject>(this);
}
