/*
 * Constructor only: declares DIVAParticleScript's type record with DIVALuaObject as its base.
 */
#include "particles/DIVAParticleScript.h"

DIVAParticleScript::DIVAParticleScript()
{
    DeclareTypeRecord<DIVAParticleScript, DIVALuaObject>(this);
}
