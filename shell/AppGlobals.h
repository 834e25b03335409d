// The viewer's process-wide values: what start-up learns from the command line, the registry
// and the skin, kept for the frame, document, view, reader windows and printing to read later.
// They exist with fixed initial values before any code of the application runs. Values that
// the support services already keep are the same variables under the application's names.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mfc/base/CString.h"

// The settings key below HKEY_CURRENT_USER; start-up sets it before any value is read.
extern CString& gSettingsKey;
extern OSVERSIONINFOW& gOsVersion;
// COLORREF, red in the low byte: the viewer preferences' background colour.
extern uint32_t& gBackgroundColor;
extern CString& gCurrentBookKey;
extern CString& gContentFolder;

extern int gUseSystemLanguage;
extern CString gCommandProfileName;
extern int gApplySkin;
extern int gSkinAtStart;
extern int gProgressSkinned;
extern int gAutoDetectWebAddresses;

// Command-line values.
extern int gSingleInstanceMode;
extern CString gLauncherArgument;
extern CString gLaunchMode;
extern CString gInitialSearchText;
extern int gStartPage;
extern CString gPendingDocument;
extern CString gDocumentTitle;
extern CString gCookie;
extern CString gUrlKey1;
extern CString gUrlKey2;
extern int gFastOpenMode;
extern int gTempDocumentMode;
extern int gPrintOnOpen;
extern int gPrintNotifyWindow;
extern CString gPrinterDevMode;
// Printing (the view's print loop): a print runs; the progress dialog's Cancel was pressed; page
// ranges (from, to pairs) waiting for the next print dialog; the parent of the print dialogs and
// the window disabled while printing when the full-screen reader started the print.
extern int gPrinting;
extern int gPrintCancelled;
extern std::vector<int> gPrintPageRanges;
extern HWND gPrintDialogParent;
extern HWND gPrintDisableWindow;
extern int gOpenInMemory;
extern int gPanelRequest[6];

// Application settings of the registry.
extern int gFullScreenToolBar;
extern int gFullScreenScroller;
extern int gShowSplash;
extern int gScrollSize;
extern int gScrollDelay;
extern int gPageTurnByScroller;
extern int gSlideShowInterval;
extern int gSlideShowRepeat;
extern int gAutoSaveBookmark;
extern int gAutoSaveAnnotation;
extern int gInitialFitSingle;
extern int gInitialFitDouble;

// The per-user resource folder (the engine's base folder), set by GetAppDataResourceFolder.
extern CString gResourceFolder;

// Shared with the drawing layer and the page links.
extern const wchar_t* const gDrawingFaces[2];
extern const wchar_t gWebAddressPrefixes[];
extern const wchar_t gFormXmlEncoding[];
extern const double gPi;
