#pragma once
// Collects the free texts logged while it lives, one line each; installed in
// place of the current log sink and replaced by it again when it dies.

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "util/Log.h"

class LogCapture final : public LogSink {
public:
    LogCapture() : previous_(SetLogSink(this)) {}
    ~LogCapture() { SetLogSink(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void Text(lua_State*, const char* format, va_list args) override
    {
        char text[1024];
        std::vsnprintf(text, sizeof text, format, args);
        lines.emplace_back(text);
    }
    void Message(lua_State*, uint32_t, va_list) override {}
    void Console(const char*, va_list) override {}

    size_t CountStartingWith(const std::string& prefix) const
    {
        size_t n = 0;
        for (const std::string& line : lines)
            n += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    std::vector<std::string> lines;

private:
    LogSink* previous_;
};
