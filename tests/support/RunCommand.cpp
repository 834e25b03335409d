/*
 * Runs shell commands through popen and reduces each run to an exit status, with the other helpers
 * as thin layers over runCommandStatus. On Windows that function runs nothing and answers -1.
 */
#include "tests/support/RunCommand.h"

#include <cstdio>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#ifdef _WIN32

bool haveTool(const char*) { return false; }

int runCommandStatus(const std::string&, std::string* output) {
  if (output) output->clear();
  return -1;
}

#else

bool haveTool(const char* name) {
  return runCommandStatus(std::string("command -v ") + name + " >/dev/null 2>&1") == 0;
}

int runCommandStatus(const std::string& command, std::string* output) {
  if (output) output->clear();
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[65536];
  size_t n;
  // Drained even when nobody wants the output, or a command that writes much would block on a full
  // pipe.
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    if (output) output->append(buffer, n);
  int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif

bool runCommand(const std::string& command, std::string* output) {
  return runCommandStatus(command, output) == 0;
}

std::string runAndCapture(const std::string& command) {
  std::string out;
  runCommandStatus(command, &out);
  return out;
}

std::string shellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    // Nothing can be escaped inside single quotes, so it's becomes 'it'\''s'.
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}
