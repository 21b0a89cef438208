/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAParticleState.h"

DIVAParticleState::DIVAParticleState()
{
    DeclareTypeRecord<DIVAParticleState, DIVALuaObject>(this);
}
