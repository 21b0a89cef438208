/*
 * Each constructor call declares BindableState's type record over DIVALuaObject.
 */
#include "gfx/BindableState.h"

BindableState::BindableState()
{
    DeclareTypeRecord<BindableState, DIVALuaObject>(this);
}
