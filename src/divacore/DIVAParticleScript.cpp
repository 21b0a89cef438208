/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAParticleScript.h"

DIVAParticleScript::DIVAParticleScript()
{
    DeclareTypeRecord<DIVAParticleScript, DIVALuaObject>(this);
}
