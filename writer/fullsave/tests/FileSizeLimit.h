// Runs a body in a child process whose files may not grow past 64 KiB, so that saves the
// system stops halfway can be tested without limiting the test program itself.
#pragma once
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "engine/core/base/RefCountLock.h"

// The exit status of body run in a child process whose files may not grow past 64 KiB; -1
// when the child did not end normally.
inline int underFileSizeLimit(const std::function<int()>& body) {
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails instead of ending the process
    struct rlimit limit = {65536, 65536};
    setrlimit(RLIMIT_FSIZE, &limit);
    createRefCountLock();
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
