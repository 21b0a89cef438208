/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAPathTerrainDeck.h"

DIVAPathTerrainDeck::DIVAPathTerrainDeck()
{
    DeclareTypeRecord<DIVAPathTerrainDeck, DIVALuaObject>(this);
}
