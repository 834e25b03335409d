/*
 * Formats problem reports and hands the finished text to the application's callback. While no
 * callback is set, a report returns before any formatting is done.
 */
#include "engine/core/base/ErrorReport.h"

#include "engine/core/base/ByteString.h"

ErrorCallbackFunc errorCallback = nullptr;
void* errorCallbackContext = nullptr;

const char* errorCategoryName(int category) {
  static const char* const names[] = {"Syntax Warning",        "Syntax Error",  "Config Error",
                                      "Command Line Error",    "I/O Error",     "Permission Error",
                                      "Unimplemented Feature", "Internal Error"};
  if (category < 0 || category > 7) return "";
  return names[category];
}

void reportErrorV(int category, int position, const char* format, va_list args) {
  // One read of the global serves both the test and the call, so the pointer called below is the
  // one found non-null.
  ErrorCallbackFunc callback = errorCallback;
  if (!callback) return;
  ByteString message;
  message.appendFormatV(format, args);
  callback(errorCallbackContext, category, position, message.data);
}

void reportError(int category, int position, const char* format, ...) {
  if (!errorCallback) return;
  va_list args;
  va_start(args, format);
  reportErrorV(category, position, format, args);
  va_end(args);
}
