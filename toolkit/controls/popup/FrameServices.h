// What the menus need of a window's frame before the bars exist: its status line, its
// context-help mode and the idle processing of the thread.
#pragma once

#include <windows.h>

// The message that shows a string id in a frame's status line, and its idle id.
constexpr UINT kWmSetMessageString = 0x0362;
constexpr UINT kIdleMessageId = 0xE001;

// Shows the string of the id in the status line of the window's top-level frame; nothing for
// a null or dead window.
void SetFrameStatusMessage(HWND hWnd, UINT nStringId);
// TRUE when a parent frame of the window is in context-help mode.
BOOL IsFrameInHelpMode(HWND hWnd);
// Runs the idle processing of the current thread with the count; TRUE when more idle work
// remains.
BOOL InvokeThreadOnIdle(LONG lCount);
