/*
 * Sends assertion and trace text to the debugger output; traces are formatted in a CString, so no
 * fixed buffer limits their length.
 */
#include "platform/mfc/base/Afx.h"

#include "platform/mfc/base/CString.h"

#include <cstdio>

void AFXAPI AfxAssertFailed(const char* file, int line)
{
    char text[512];
    std::snprintf(text, sizeof text, "Assertion failed: %s(%d)\n", file ? file : "?", line);
    ::OutputDebugStringA(text);
}

void AfxTrace(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    CStringW text;
    // A null format is replaced by an empty one and prints nothing.
    text.FormatV(format ? format : L"", args);
    va_end(args);
    ::OutputDebugStringW(text);
}

void AfxTrace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    CStringA text;
    text.FormatV(format ? format : "", args);
    va_end(args);
    ::OutputDebugStringA(text);
}
