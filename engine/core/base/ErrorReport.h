#pragma once
#include <cstdarg>

// Categories of the engine's problem reports; the application shows errorCategoryName().
enum ErrorCategory {
  errSyntaxWarning = 0,
  errSyntaxError = 1,
  errConfigError = 2,
  errCommandLineError = 3,
  errIOError = 4,
  errPermissionError = 5,
  errUnimplementedFeature = 6,
  errInternalError = 7
};

// "Syntax Warning", "Syntax Error", ...; "" for a value outside the categories.
const char* errorCategoryName(int category);

typedef void (*ErrorCallbackFunc)(void* context, int category, int position, const char* text);

// Set once by the application before any document opens; null drops every report.
extern ErrorCallbackFunc errorCallback;
extern void* errorCallbackContext;

// Formats the message with the numbered-placeholder formatter ("{0:d}", "{1:s}", ...) and
// hands it to errorCallback. position is the byte offset in the file, or -1. Takes no lock.
void reportError(int category, int position, const char* format, ...);
void reportErrorV(int category, int position, const char* format, va_list args);
