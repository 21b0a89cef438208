/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAEaseDriver.h"

DIVAEaseDriver::DIVAEaseDriver()
{
    DeclareTypeRecord<DIVAEaseDriver, DIVALuaObject>(this);
}
