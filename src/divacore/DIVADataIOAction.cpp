/*
 * The constructor declares DIVADataIOAction's type record with DIVALuaObject as its base.
 */
#include "divacore/DIVADataIOAction.h"

DIVADataIOAction::DIVADataIOAction()
{
    DeclareTypeRecord<DIVADataIOAction, DIVALuaObject>(this);
}
