/*
 * Constructor records this class's type, with DIVALuaObject as its base.
 */
#include "services/DIVAHttpTaskCurl.h"

DIVAHttpTaskCurl::DIVAHttpTaskCurl()
{
    DeclareTypeRecord<DIVAHttpTaskCurl, DIVALuaObject>(this);
}
