#pragma once

#include "divacore/ScriptClassHolder.h"

class QORVShaderUniforms : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVShaderUniforms)

    QORVShaderUniforms();
};
