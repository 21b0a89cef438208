/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVASerializer.h"

DIVASerializer::DIVASerializer()
{
    DeclareTypeRecord<DIVASerializer, DIVALuaObject>(this);
}
