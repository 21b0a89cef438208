/*
 * Registers QORVAnim's type record with DIVALuaObject as its parent.
 */
#include "animation/QORVAnim.h"

QORVAnim::QORVAnim()
{
    DeclareTypeRecord<QORVAnim, DIVALuaObject>(this);
}
