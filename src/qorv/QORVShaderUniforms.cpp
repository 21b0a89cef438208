#include "qorv/QORVShaderUniforms.h"

QORVShaderUniforms::QORVShaderUniforms()
{
    DeclareTypeRecord<QORVShaderUniforms, DIVALuaObject>(this);
}
