/*
 * Constructor only: declares QORVAnim's type record with DIVALuaObject as its base.
 */
#include "qorv/QORVAnim.h"

QORVAnim::QORVAnim()
{
    DeclareTypeRecord<QORVAnim, DIVALuaObject>(this);
}
