#pragma once
// The host's services as engine code reaches them: each call goes to the
// current context's slot, or the no-context default, and does nothing when
// that is empty. The host API fills the slots.

#include "core/DisplaySettings.h"

struct lua_State;

void CallHostPrint(const char* text, lua_State* L, int reserved);
bool HasHostPrint();
void CallHostEnterFullscreen();
void CallHostExitFullscreen();
void CallHostOpenWindow(const char* title, const DisplaySettings* settings);
void CallHostShowConsole(int show);
void CallHostSetSimStep(double step);
// False in `provided` when the current context's slot is empty.
DisplaySettings CallHostGetDisplayMode(bool* provided = nullptr);
bool CallHostSetDisplayMode(const DisplaySettings& settings, bool* provided = nullptr);
void CallHostSetCursor(int cursor);
void CallHostShutdown();
void* CurrentHostRecord();
