/*
 * Script object class declared through DIVA_SINGLETON_CLASS; it has only a constructor.
 */
#pragma once

#include "core/ScriptBinding.h"

class QORVAchievements : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(QORVAchievements)

    QORVAchievements();
};
