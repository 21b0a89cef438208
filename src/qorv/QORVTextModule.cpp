#include "qorv/QORVTextModule.h"

QORVTextModule::QORVTextModule()
{
    DeclareTypeRecord<QORVTextModule, DIVALuaObject>(this);
}
