#pragma once

#include "core/ScriptClassHolder.h"

class QORVShaderUniforms : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVShaderUniforms)

    QORVShaderUniforms();
};
