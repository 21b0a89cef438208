/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVATextBox.h"

DIVATextBox::DIVATextBox()
{
    DeclareTypeRecord<DIVATextBox, DIVALuaObject>(this);
}
