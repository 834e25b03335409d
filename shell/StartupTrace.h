// Marks of the program's way from process start to its first painted page, for measuring
// start-up. With KAVIRO_STARTUP_TRACE naming a file, each mark appends one line to it: the
// QueryPerformanceCounter reading, the counter's frequency, the processor time the process has
// used so far in microseconds (user and kernel; on a loaded machine a steadier measure of the
// work done than the clock) and the mark's text. The counter is the machine's, so a program
// that started this one can lay its own readings over the marks. Without the variable a mark
// costs one test of a flag.
#pragma once

// Appends the mark (ASCII text without line breaks) when tracing is on.
void StartupMark(const char* what);

// Whether tracing is on (the variable was set when the first mark was asked for).
bool StartupTraceOn();
