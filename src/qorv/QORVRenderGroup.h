/*
 * Declares QORVRenderGroup, virtually derived from DIVALuaObject, as a DIVA_FACTORY_CLASS with
 * only a constructor.
 */
#pragma once

#include "divacore/ScriptClassHolder.h"

class QORVRenderGroup : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(QORVRenderGroup)

    QORVRenderGroup();
};
