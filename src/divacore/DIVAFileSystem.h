/*
 * Declares a singleton script class on a virtual DIVALuaObject base.
 */
#pragma once

#include "divacore/ScriptClassHolder.h"

class DIVAFileSystem : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(DIVAFileSystem)

    DIVAFileSystem();
};
