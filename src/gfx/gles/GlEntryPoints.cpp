/*
 * Fills the global GL entry-point table through a context loader, all entries or none.
 */
#include "gfx/gles/GlEntryPoints.h"

GlEntryPoints gl;

bool LoadGlEntryPoints(GlProcLoader loader, const char** missing)
{
    // Loading goes into a local table, so `gl` changes only once every entry has resolved.
    GlEntryPoints loaded;
// Each entry asks the loader for "gl" plus its name; the first one missing empties `gl` and
// returns.
#define GL_ENTRY_LOAD(name)                                                        \
    loaded.name = reinterpret_cast<decltype(loaded.name)>(loader("gl" #name));     \
    if (!loaded.name) {                                                            \
        if (missing)                                                               \
            *missing = "gl" #name;                                                 \
        ClearGlEntryPoints();                                                      \
        return false;                                                              \
    }
    GL_ENTRY_POINTS(GL_ENTRY_LOAD)
#undef GL_ENTRY_LOAD
    gl = loaded;
    return true;
}

void ClearGlEntryPoints()
{
    // Value-initialising sets every pointer back to null.
    gl = GlEntryPoints{};
}
