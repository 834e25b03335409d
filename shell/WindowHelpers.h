// Helpers that windows all over the viewer share: context menus as the toolkit's popup menu,
// installed-font test, colour and hex texts, filter items, the stored window placement, Internet
// Explorer's protected mode, and opening an address in the browser registered for HTML files.
#pragma once

#include <vector>

#include "platform/mfc/base/CString.h"

class CPDFBook;
class CWnd;

// Shows the first sub-menu of a menu resource as the toolkit's popup menu at a screen point; its
// commands reach the owner. FALSE when the resource does not load (nothing is shown).
BOOL TrackMenuPopup(UINT menuId, CWnd* owner, int x, int y);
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
// Asks ieframe.dll again at the next IsIEProtectedMode (tests that load a stand-in).
void ResetIEProtectedMode();
// The protected-mode save dialog of ieframe.dll: the chosen path (at most 260 characters with
// its terminator) in output and the broker's save state; null when cancelled or unavailable.
HANDLE IEShowSaveDialog(HWND owner, LPCWSTR initialName, LPCWSTR ignored, LPCWSTR defaultExtension,
                        LPCWSTR filter, DWORD filterIndex, LPWSTR output);
// The save-a-copy dialog in protected mode: the copy's default name, the save-copy filter with
// the ".pdf" item chosen; the caller writes the copy and hands it to IESaveFile.
HANDLE ShowProtectedSaveCopyDialog(CWnd* owner, CPDFBook* book, LPCWSTR ignored, LPWSTR output);
int IESaveFile(HANDLE state, LPCWSTR path);
int IECancelSaveFile(HANDLE state);
// TRUE when both paths name one file: compared ignoring case in their full, long form, so that
// an 8.3 short name, forward slashes or a relative spelling of the file count as the file.
BOOL IsSameFilePath(LPCWSTR a, LPCWSTR b);
// Starts the browser registered for ".htm" with the address; the start result, 0 when there is
// none.
UINT OpenURLInBrowser(LPCWSTR address);
