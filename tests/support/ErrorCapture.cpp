/*
 * Puts this object in the engine's global error callback and context, turns each report into an
 * entry of reports, and restores the saved pair on destruction.
 */
#include "tests/support/ErrorCapture.h"

ErrorCapture::ErrorCapture() {
  savedCallback = errorCallback;
  savedContext = errorCallbackContext;
  errorCallback = &ErrorCapture::receive;
  errorCallbackContext = this;
}

// Nested captures must end in reverse order, since each puts back the pair it found, perhaps an
// outer capture's.
ErrorCapture::~ErrorCapture() {
  errorCallback = savedCallback;
  errorCallbackContext = savedContext;
}

void ErrorCapture::receive(void* context, int category, int position, const char* text) {
  ((ErrorCapture*)context)->reports.push_back({category, position, text});
}

int ErrorCapture::count(const std::string& textPrefix) const {
  int n = 0;
  for (const CapturedError& e : reports)
    if (e.text.compare(0, textPrefix.size(), textPrefix) == 0) ++n;
  return n;
}

std::vector<std::string> ErrorCapture::texts() const {
  std::vector<std::string> out;
  for (const CapturedError& e : reports) out.push_back(e.text);
  return out;
}

std::string ErrorCapture::joined() const {
  std::string out;
  for (const CapturedError& e : reports) out += e.text + "\n";
  return out;
}
