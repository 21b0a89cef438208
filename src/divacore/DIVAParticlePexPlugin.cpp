/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAParticlePexPlugin.h"

DIVAParticlePexPlugin::DIVAParticlePexPlugin()
{
    DeclareTypeRecord<DIVAParticlePexPlugin, DIVALuaObject>(this);
}
