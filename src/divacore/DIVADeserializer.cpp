/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVADeserializer.h"

DIVADeserializer::DIVADeserializer()
{
    DeclareTypeRecord<DIVADeserializer, DIVALuaObject>(this);
}
