#include "services/QORVTextModule.h"

// Constructor records the text module's type, with DIVALuaObject as its base.
QORVTextModule::QORVTextModule()
{
    DeclareTypeRecord<QORVTextModule, DIVALuaObject>(this);
}
