#pragma once

#include "core/ScriptClassHolder.h"

class DIVAHttpTaskCurl : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAHttpTaskCurl)

    DIVAHttpTaskCurl();
};
