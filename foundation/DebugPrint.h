// The process-wide print path.  Any thread may print; the text goes, as it is, to the one
// installed console sink (the scripting host's console installs itself) and nowhere while
// none is installed.
#pragma once

#include <functional>
#include <string>

#include "platform/kravik/Kravik.h"

namespace zyl {

using ConsoleSink = std::function<void(const std::string& text)>;

// Installs the sink (an empty function removes it); answers the previous one.  A print
// already under way on another thread may still reach the previous sink, so what a sink
// refers to must outlive its removal by that print.
ConsoleSink SetConsoleSink(ConsoleSink sink);
bool HasConsoleSink();

// Passes the text to the current sink, without adding a line end.
void CallConsoleSink(const char* text);
// An array-library error callback: ignores the state, passes the text to the sink.
void ConsoleErrorCallback(kravik::ArrState state, const char* text);

// Prints a text and a line end.
void DebugPrint(const std::string& text);
void DebugPrintFmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zyl
