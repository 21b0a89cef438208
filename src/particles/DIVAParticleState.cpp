/*
 * Constructor only: declares DIVAParticleState's type record with DIVALuaObject as its base.
 */
#include "particles/DIVAParticleState.h"

DIVAParticleState::DIVAParticleState()
{
    DeclareTypeRecord<DIVAParticleState, DIVALuaObject>(this);
}
