#pragma once
// Collects every report the engine makes while it lives, and restores the previous receiver
// when it goes.
#include <string>
#include <vector>

#include "engine/core/base/ErrorReport.h"

// An error receiver that drops every report (for runs over files whose complaints are expected).
inline void silenceEngineErrors(void*, int, int, const char*) {}

struct CapturedError {
  int category;
  int position;
  std::string text;
};

class ErrorCapture {
public:
  ErrorCapture();
  ~ErrorCapture();
  ErrorCapture(const ErrorCapture&) = delete;
  ErrorCapture& operator=(const ErrorCapture&) = delete;

  std::vector<CapturedError> reports;

  const std::vector<CapturedError>& all() const { return reports; }
  bool empty() const { return reports.empty(); }
  void clear() { reports.clear(); }
  // Reports whose text starts with textPrefix (the whole text when it has no variable tail).
  int count(const std::string& textPrefix) const;
  bool has(const std::string& textPrefix) const { return count(textPrefix) > 0; }
  std::vector<std::string> texts() const;
  // Every text, one a line, for failure messages.
  std::string joined() const;

private:
  ErrorCallbackFunc savedCallback;
  void* savedContext;
  static void receive(void* context, int category, int position, const char* text);
};
