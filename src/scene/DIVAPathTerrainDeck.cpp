#include "scene/DIVAPathTerrainDeck.h"

DIVAPathTerrainDeck::DIVAPathTerrainDeck()
{
    DeclareTypeRecord<DIVAPathTerrainDeck, DIVALuaObject>(this);
}
