/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAFileSystem.h"

DIVAFileSystem::DIVAFileSystem()
{
    DeclareTypeRecord<DIVAFileSystem, DIVALuaObject>(this);
}
