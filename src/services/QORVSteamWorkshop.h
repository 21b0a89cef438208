/*
 * Script object class declared through DIVA_SINGLETON_CLASS; it declares only a constructor.
 */
#pragma once

#include "core/ScriptBinding.h"

class QORVSteamWorkshop : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(QORVSteamWorkshop)

    QORVSteamWorkshop();
};
