/*
 * Declares QORVProfiler, virtually derived from DIVALuaObject, as a DIVA_SINGLETON_CLASS with only
 * a constructor.
 */
#pragma once

#include "divacore/ScriptClassHolder.h"

class QORVProfiler : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(QORVProfiler)

    QORVProfiler();
};
