#include "scene/DIVAScriptDeck.h"

DIVAScriptDeck::DIVAScriptDeck()
{
    DeclareTypeRecord<DIVAScriptDeck, DIVALuaObject>(this);
}
