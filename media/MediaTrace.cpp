/*
 * Formats each trace line once and hands the same text to the debugger and to an optional sink.
 */
#include "media/MediaTrace.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

namespace {
void (*g_sink)(const char* line) = nullptr;
}

void MediaTrace(const char* format, ...) {
  // Longer lines are cut to 511 characters.
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  ::OutputDebugStringA(line);
  if (g_sink) g_sink(line);
}

void SetMediaTraceSink(void (*sink)(const char* line)) { g_sink = sink; }
