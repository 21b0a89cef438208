#pragma once
// The window and display record exchanged between the simulation's script
// functions and the host.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

// Display name -> (width, height) -> refresh rates.
using DisplayModeMap = std::map<std::string, std::map<std::pair<int32_t, int32_t>, std::set<int32_t>>>;

struct DisplaySettings {
    bool fullscreen = false;
    bool vsync = false;
    bool dx11 = false;
    std::string displayName;
    int32_t frequency = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t winFlags = 0;
    int32_t winShow = 0;
    int32_t winMinPositionX = 0;
    int32_t winMinPositionY = 0;
    int32_t winMaxPositionX = 0;
    int32_t winMaxPositionY = 0;
    int32_t winPositionX = 0;
    int32_t winPositionY = 0;
    int32_t winWidth = 0;
    int32_t winHeight = 0;
    DisplayModeMap modes;
};
