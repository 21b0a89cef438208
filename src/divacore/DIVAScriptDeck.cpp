/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAScriptDeck.h"

DIVAScriptDeck::DIVAScriptDeck()
{
    DeclareTypeRecord<DIVAScriptDeck, DIVALuaObject>(this);
}
