/*
 * Script object class declared through DIVA_FACTORY_CLASS; it has only a constructor.
 */
#pragma once

#include "core/ScriptBinding.h"

class DIVAHttpTaskCurl : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAHttpTaskCurl)

    DIVAHttpTaskCurl();
};
