#pragma once
// The text of the calling thread's stack, one frame a line, innermost first, for log messages.
#include <string>

namespace engine {

// Starts at the caller of StackTraceText; skipFrames drops that many further frames (a logging
// helper skips its own). Function names are demangled where the executable exports them.
std::string StackTraceText(int skipFrames = 0);

}  // namespace engine
