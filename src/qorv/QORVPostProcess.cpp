/*
 * Constructor only: declares QORVPostProcess's type record with DIVALuaObject as its base.
 */
#include "qorv/QORVPostProcess.h"

QORVPostProcess::QORVPostProcess()
{
    DeclareTypeRecord<QORVPostProcess, DIVALuaObject>(this);
}
