/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAParticleCallbackPlugin.h"

DIVAParticleCallbackPlugin::DIVAParticleCallbackPlugin()
{
    DeclareTypeRecord<DIVAParticleCallbackPlugin, DIVALuaObject>(this);
}
