/*
 * Forwards each log call to one sink held in a file-scope pointer that SetLogSink swaps. Every
 * call checks for a sink first, so with none installed nothing is formatted or written.
 */
#include "util/Log.h"

namespace {

LogSink* gSink = nullptr;

}  // namespace

LogSink* SetLogSink(LogSink* sink)
{
    LogSink* previous = gSink;
    gSink = sink;
    return previous;
}

void LogText(lua_State* L, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogTextV(L, format, args);
    va_end(args);
}

void LogTextV(lua_State* L, const char* format, va_list args)
{
    if (gSink)
        gSink->Text(L, format, args);
}

void LogById(lua_State* L, uint32_t id, ...)
{
    // The check comes before va_start, so no argument list is opened when nothing would consume
    // it.
    if (!gSink)
        return;
    va_list args;
    va_start(args, id);
    gSink->Message(L, id, args);
    va_end(args);
}

void ConsolePrint(const char* format, ...)
{
    if (!gSink)
        return;
    va_list args;
    va_start(args, format);
    gSink->Console(format, args);
    va_end(args);
}
