/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAGlyphCache.h"

DIVAGlyphCache::DIVAGlyphCache()
{
    DeclareTypeRecord<DIVAGlyphCache, DIVALuaObject>(this);
}
