#include "gfx/QORVShaderUniforms.h"

QORVShaderUniforms::QORVShaderUniforms()
{
    DeclareTypeRecord<QORVShaderUniforms, DIVALuaObject>(this);
}
