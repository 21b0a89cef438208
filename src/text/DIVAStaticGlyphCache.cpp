/*
 * Records the type with DIVALuaObject as its parent type at construction.
 */
#include "text/DIVAStaticGlyphCache.h"

DIVAStaticGlyphCache::DIVAStaticGlyphCache()
{
    DeclareTypeRecord<DIVAStaticGlyphCache, DIVALuaObject>(this);
}
