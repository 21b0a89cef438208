#include "services/QORVAchievements.h"

// Constructor records the achievements class's type, based on DIVALuaObject.
QORVAchievements::QORVAchievements()
{
    DeclareTypeRecord<QORVAchievements, DIVALuaObject>(this);
}
