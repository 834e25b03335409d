/*
 * Defines the process-wide variables with the values they hold until start-up code overwrites
 * them. The references at the top own no storage: they alias objects of the support services, so a
 * write under either name is seen under both. Several initial values also act as defaults, because
 * LoadAppSettings passes the current contents as the fallback for a missing registry value.
 */
#include "shell/AppGlobals.h"

#include <cmath>

#include "services/files/FileUtils.h"
#include "services/settings/ViewerPreferences.h"

CString& gSettingsKey = g_strViewerSettingsKey;
OSVERSIONINFOW& gOsVersion = g_osVersionInfo;
uint32_t& gBackgroundColor = g_viewerPreferences.BKColor;
CString& gCurrentBookKey = g_strCurrentBookKey;
CString& gContentFolder = g_strContentFolder;

int gUseSystemLanguage = 1;
CString gCommandProfileName = L"TavroReaderCMD";
int gApplySkin = 0;
int gSkinAtStart = 0;
int gProgressSkinned = 0;
int gAutoDetectWebAddresses = 1;

int gSingleInstanceMode = 0;
CString gLauncherArgument;
CString gLaunchMode;
CString gInitialSearchText;
int gStartPage = 0;
CString gPendingDocument;
CString gDocumentTitle;
CString gCookie;
CString gUrlKey1;
CString gUrlKey2;
int gFastOpenMode = 0;
int gTempDocumentMode = 2;
int gPrintOnOpen = 0;
int gPrintNotifyWindow = 0;
CString gPrinterDevMode;
int gPrinting = 0;
int gPrintCancelled = 0;
std::vector<int> gPrintPageRanges;
HWND gPrintDialogParent = nullptr;
HWND gPrintDisableWindow = nullptr;
int gOpenInMemory = 0;
int gPanelRequest[6] = {-1, -1, -1, -1, -1, -1};

int gFullScreenToolBar = 1;
int gFullScreenScroller = 1;
int gShowSplash = 1;
int gScrollSize = 20;
int gScrollDelay = 100;
int gPageTurnByScroller = 1;
int gSlideShowInterval = 5000;
int gSlideShowRepeat = 1;
int gAutoSaveBookmark = 0;
int gAutoSaveAnnotation = 0;
int gInitialFitSingle = 0;
int gInitialFitDouble = 0;

CString gResourceFolder;

// Namespace-scope constants have internal linkage by default; the extern declarations in the
// included header make these visible to other source files.
const wchar_t* const gDrawingFaces[2] = {L"\uB098\uB214\uACE0\uB515", L"\uB098\uB214\uBA85\uC870"};
const wchar_t gWebAddressPrefixes[] = L"http:// https:// ftp:// mailto: @ www.";
const wchar_t gFormXmlEncoding[] = L"UTF-8";
const double gPi = 4 * std::atan(1.0);
