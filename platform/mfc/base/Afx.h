// Common ground of the class library: the Win32 headers, the position handle of the
// collections and the diagnostic macros.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <oleauto.h>

// winbase.h maps this name to GetTickCount; the time classes use it as a member.
#ifdef GetCurrentTime
#undef GetCurrentTime
#endif

#include <cstddef>
#include <cstdint>

// An opaque iteration handle of lists and maps.
struct __POSITION
{
};
typedef __POSITION* POSITION;
#define BEFORE_START_POSITION ((POSITION)-1L)

#ifndef AFXAPI
#define AFXAPI
#endif

#ifndef ASSERT
#ifdef NDEBUG
#define ASSERT(f) ((void)0)
#else
#define ASSERT(f) ((void)((f) || (::AfxAssertFailed(__FILE__, __LINE__), 0)))
#endif
#endif
#ifndef VERIFY
#ifdef NDEBUG
#define VERIFY(f) ((void)(f))
#else
#define VERIFY(f) ASSERT(f)
#endif
#endif
#ifndef TRACE
#define TRACE ::AfxTrace
#endif

// Reports a failed assertion to the debugger output; never ends the process.
void AFXAPI AfxAssertFailed(const char* file, int line);
// printf-style diagnostic text to the debugger output.
void AfxTrace(const wchar_t* format, ...);
void AfxTrace(const char* format, ...);
