// The media subsystem's diagnostic trace: lines for the debugger's output, and for tests a
// sink that receives them as well.
#pragma once

void MediaTrace(const char* format, ...);
// Every later trace line is also given to sink (null: none).
void SetMediaTraceSink(void (*sink)(const char* line));
