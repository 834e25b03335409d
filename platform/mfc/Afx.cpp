/*
 * Sends assertion and trace text to the debugger output through fixed stack buffers, so longer
 * text is cut off and nothing is allocated.
 */
#include "platform/mfc/Afx.h"

#include <cstdarg>
#include <cstdio>

void AFXAPI AfxAssertFailed(const char* file, int line)
{
    char text[512];
    std::snprintf(text, sizeof text, "Assertion failed: %s(%d)\n", file ? file : "?", line);
    ::OutputDebugStringA(text);
}

void AfxTrace(const wchar_t* format, ...)
{
    wchar_t text[1024];
    va_list args;
    va_start(args, format);
    _vsnwprintf(text, 1023, format, args);
    va_end(args);
    // _vsnwprintf writes no terminator when the text fills its limit, so the last element is set
    // by hand.
    text[1023] = 0;
    ::OutputDebugStringW(text);
}

void AfxTrace(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ::OutputDebugStringA(text);
}
