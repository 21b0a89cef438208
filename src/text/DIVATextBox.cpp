/*
 * Records the type with DIVALuaObject as its parent type at construction.
 */
#include "text/DIVATextBox.h"

DIVATextBox::DIVATextBox()
{
    DeclareTypeRecord<DIVATextBox, DIVALuaObject>(this);
}
