#pragma once

#include "core/ScriptClassHolder.h"

class DIVATextBox : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVATextBox)

    DIVATextBox();
};
