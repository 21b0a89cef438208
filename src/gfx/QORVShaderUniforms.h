#pragma once

#include "core/ScriptBinding.h"

class QORVShaderUniforms : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVShaderUniforms)

    QORVShaderUniforms();
};
