/*
 * Constructor only: declares QORVProfiler's type record with DIVALuaObject as its base.
 */
#include "qorv/QORVProfiler.h"

QORVProfiler::QORVProfiler()
{
    DeclareTypeRecord<QORVProfiler, DIVALuaObject>(this);
}
