#include "gfx/QORVPostProcess.h"

QORVPostProcess::QORVPostProcess()
{
    DeclareTypeRecord<QORVPostProcess, DIVALuaObject>(this);
}
