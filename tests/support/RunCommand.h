#pragma once
// Running the peer tools (qpdf, mutool, Ghostscript, ...) that make fixtures and check results
// at test time. They are Linux programs: in the Windows build (under Wine) nothing runs and
// every answer is "not there".
#include <string>

// Whether a program can be found on PATH.
bool haveTool(const char* name);
// Runs a shell command and answers its exit status (-1 when it could not run or did not exit);
// output, when given, receives its standard output.
int runCommandStatus(const std::string& command, std::string* output = nullptr);
// True when the command exits with 0.
bool runCommand(const std::string& command, std::string* output = nullptr);
// Everything the command wrote to its standard output, whatever its status.
std::string runAndCapture(const std::string& command);
// The text in single quotes for a POSIX shell.
std::string shellQuote(const std::string& text);
