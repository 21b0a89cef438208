#include "qorv/QORVSteamWorkshop.h"

QORVSteamWorkshop::QORVSteamWorkshop()
{
    DeclareTypeRecord<QORVSteamWorkshop, DIVALuaObject>(this);
}
