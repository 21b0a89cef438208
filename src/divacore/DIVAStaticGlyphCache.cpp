/*
 * Constructor declares this class's type record over its DIVALuaObject base.
 */
#include "divacore/DIVAStaticGlyphCache.h"

DIVAStaticGlyphCache::DIVAStaticGlyphCache()
{
    DeclareTypeRecord<DIVAStaticGlyphCache, DIVALuaObject>(this);
}
