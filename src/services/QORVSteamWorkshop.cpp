#include "services/QORVSteamWorkshop.h"

// Constructor records the workshop class's type, based on DIVALuaObject.
QORVSteamWorkshop::QORVSteamWorkshop()
{
    DeclareTypeRecord<QORVSteamWorkshop, DIVALuaObject>(this);
}
