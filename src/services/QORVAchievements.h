#pragma once

#include "core/ScriptClassHolder.h"

class QORVAchievements : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(QORVAchievements)

    QORVAchievements();
};
