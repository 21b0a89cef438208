# Lua 5.1 comes from Debian's C++-compiled static archive, so that a Lua error
# unwinds C++ destructors. Two of its functions are replaced by the engine: the
# number conversion (which also reads "1.#INF" and "1.#IND") and the chunk
# loader (so that files load through the engine's file system). Their archive
# definitions are made weak, so the engine's strong definitions win at link time.
find_program(OBJCOPY objcopy REQUIRED)
find_library(LUA_CXX_ARCHIVE NAMES liblua5.1-c++.a
  HINTS ${LUA_LIBDIR} /usr/lib/x86_64-linux-gnu REQUIRED)

set(LUA_WEAK_ARCHIVE ${CMAKE_BINARY_DIR}/liblua5.1-engine.a)
add_custom_command(
  OUTPUT ${LUA_WEAK_ARCHIVE}
  COMMAND ${OBJCOPY}
          --weaken-symbol=_Z10luaO_str2dPKcPd
          --weaken-symbol=luaL_loadfile
          ${LUA_CXX_ARCHIVE} ${LUA_WEAK_ARCHIVE}
  DEPENDS ${LUA_CXX_ARCHIVE}
  COMMENT "Weakening the replaceable Lua symbols")
add_custom_target(corvanta_lua_archive DEPENDS ${LUA_WEAK_ARCHIVE})

add_library(corvanta_lua STATIC IMPORTED GLOBAL)
set_target_properties(corvanta_lua PROPERTIES IMPORTED_LOCATION ${LUA_WEAK_ARCHIVE})
add_dependencies(corvanta_lua corvanta_lua_archive)
target_link_libraries(corvanta_lua INTERFACE m dl)

# An archive member is linked only to resolve a symbol still undefined, and the
# Lua archive's weak conversion would otherwise resolve the lexer's reference
# before anything asks for the engine's: request the engine's up front.
target_link_options(corvanta_lua INTERFACE
  "LINKER:--undefined=_Z10luaO_str2dPKcPd" "LINKER:--undefined=luaL_loadfile")
