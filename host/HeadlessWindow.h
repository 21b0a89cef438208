#pragma once
// The program's window until a windowing host exists: a headless GL context
// of the size the game asks for, whose frame can be written to a PNG file.

#include <cstdint>
#include <string>

#include "core/DisplaySettings.h"

namespace headless_window {

// Size of the frame when the game names none.
constexpr int32_t kDefaultWidth = 1024;
constexpr int32_t kDefaultHeight = 768;

// The host's open-window service: creates the context once (later calls keep
// the first window), starts the GL layer and the graphics device and sets the
// view to the whole frame. Failures are printed to stderr.
void Open(const char* title, const DisplaySettings* settings);
bool IsOpen();
int32_t Width();
int32_t Height();
// Reads the frame back (top row first) and writes it as an RGBA PNG file;
// false, with a reason in `error`, when there is no window or no file.
bool WriteFramePng(const char* path, std::string& error);
// Releases the GL layer and the context.
void Close();

}  // namespace headless_window
