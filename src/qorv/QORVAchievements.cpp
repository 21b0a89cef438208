/*
 * Constructor only: declares QORVAchievements's type record with DIVALuaObject as its base.
 */
#include "qorv/QORVAchievements.h"

QORVAchievements::QORVAchievements()
{
    DeclareTypeRecord<QORVAchievements, DIVALuaObject>(this);
}
