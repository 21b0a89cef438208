#pragma once
// What the targets share: one engine context per process, made on first use
// (fake clock, documents folder inside the process's own temporary folder),
// files written into that folder, inputs of several parts, and script calls.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzTarget.h"

struct lua_State;

// The engine context's main state; the context is made on the first call.
lua_State* FuzzEngineState();

// A headless GL context with the graphics device started over it, made
// after the engine context on the first call (so ended before the engine's
// shutdown).
void FuzzStartGl();

// The process's temporary folder, ending in '/'; removed at exit.
const std::string& FuzzFolder();
// Writes the bytes to `name` in the folder (replacing it); returns the path.
std::string WriteFuzzFile(const std::string& name, const void* data, size_t size);
std::string WriteFuzzFile(const std::string& name, std::string_view bytes);

// The input cut at every occurrence of the separator. Seeds of several parts
// are written with JoinFuzzParts, so mutations can grow or move the parts.
std::vector<std::string_view> SplitFuzzParts(const uint8_t* data, size_t size, std::string_view separator);
FuzzBytes JoinFuzzParts(const std::vector<std::string>& parts, std::string_view separator);

FuzzBytes BytesOf(std::string_view text);

// Runs a script chunk (compiled on its first use) with the input as its
// argument, protected; an error it raises is a finding. The chunk checks what
// scripts see of a reader's results with assert.
void RunCheckScript(const char* chunk, std::string_view argument);
// A property every input must keep; a broken one is a finding (abort).
void FuzzExpect(bool holds, const char* what);

// After each run: when the engine context exists, its garbage is collected,
// so that whatever a run made through scripts is freed by that run.
void FinishFuzzRun();
