/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAHttpTaskCurl.h"

DIVAHttpTaskCurl::DIVAHttpTaskCurl()
{
    DeclareTypeRecord<DIVAHttpTaskCurl, DIVALuaObject>(this);
}
