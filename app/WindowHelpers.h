// Helpers that windows all over the viewer share: installed-font test, colour and hex texts,
// filter items, the stored window placement, Internet Explorer's protected mode, and opening an
// address in the browser registered for HTML files.
#pragma once

#include <vector>

#include "platform/mfc/base/CString.h"

// TRUE when a TrueType face of exactly that name is installed; its LOGFONT copied when asked.
BOOL FindFontFamily(LPCWSTR face, LOGFONTW* found);
COLORREF ParseHexColor(LPCWSTR text);
// count = length / 2 bytes (new[], the caller deletes them); null when a digit is not hexadecimal.
BYTE* HexToBytes(LPCWSTR text, int& count);
CString BytesToHex(const BYTE* bytes);  // the 44 bytes of a window placement
CString HexDecodeString(LPCWSTR text);
int SplitFilterString(LPCWSTR filter, std::vector<CString>& items);
int FindFilterIndex(const std::vector<CString>& items, LPCWSTR extension);
int SplitToArray(LPCWSTR text, LPCWSTR delimiter, std::vector<CString>& items);
// The placement stored by the main frame; TRUE when it gives exactly 44 bytes.
BOOL LoadWindowPlacement(WINDOWPLACEMENT* placement);
BOOL IsIEProtectedMode();
int IESaveFile(HANDLE state, LPCWSTR path);
int IECancelSaveFile(HANDLE state);
// Starts the browser registered for ".htm" with the address; the start result, 0 when there is
// none.
UINT OpenURLInBrowser(LPCWSTR address);
