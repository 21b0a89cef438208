/*
 * Records the type with DIVALuaObject as its parent type at construction.
 */
#include "text/DIVAGlyphCache.h"

DIVAGlyphCache::DIVAGlyphCache()
{
    DeclareTypeRecord<DIVAGlyphCache, DIVALuaObject>(this);
}
