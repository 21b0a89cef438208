/*
 * Declares a singleton script class on a virtual DIVALuaObject base.
 */
#pragma once

#include "divacore/ScriptClassHolder.h"

class DIVAXmlParser : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(DIVAXmlParser)

    DIVAXmlParser();
};
