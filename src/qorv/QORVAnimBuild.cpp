/*
 * Constructor only: declares QORVAnimBuild's type record with DIVALuaObject as its base.
 */
#include "qorv/QORVAnimBuild.h"

QORVAnimBuild::QORVAnimBuild()
{
    DeclareTypeRecord<QORVAnimBuild, DIVALuaObject>(this);
}
