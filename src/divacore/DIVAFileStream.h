#pragma once

#include "divacore/ScriptClassHolder.h"

class DIVAFileStream : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAFileStream)

    DIVAFileStream();
};
