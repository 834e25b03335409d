// The viewer's command line as plain functions over UTF-16 text. Start-up reads the arguments
// in four passes at fixed points (the single-instance and launcher switches first, then
// language and skin, then document, URL, cookie and printing switches, then the panel
// switches), besides the class library's own parse, and finally turns whatever document was
// named into the pending document that the main frame opens. The record holds every value
// the passes set; the application copies it into its process-wide values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kv::app {

// The class library's shell commands, in its numbering.
enum ShellCommand {
  kShellRegister = 0,
  kShellUnregister = 1,
  kShellNew = 2,
  kShellOpen = 3,
  kShellPrint = 4,
  kShellPrintTo = 5,
  kShellDde = 6,
  kShellNothing = -1
};

// The panel requests of the fourth pass (and of a skin's [Panel] section), -1 when none.
enum PanelRequest {
  kPanelOutline,
  kPanelBookmark,
  kPanelPageThumb,
  kPanelSearch,
  kPanelAnnotation,
  kPanelEmbeddedFile,
  kPanelCount
};

struct CommandLineValues {
  // Pass 1.
  bool singleInstanceMode = false;
  bool setDefaultViewer = false;
  std::wstring launcherArgument;
  std::wstring launchMode;
  // Pass 2.
  std::wstring languageOverride;  // a non-empty "/lang:" value, lower-cased
  bool hasSkinFolder = false;     // "/dirskin:" given; skinFolder is its value as given
  std::wstring skinFolder;
  bool hasPageFace = false;  // "/pageface:" given: pageFace goes to "DefaultViewMode"
  int pageFace = 0;
  bool setDefaultTavroViewer = false;
  // Pass 3.
  std::wstring initialSearchText;
  int startPage = 0;
  std::wstring pendingDocument;
  std::wstring documentTitle;
  std::wstring cookie;
  std::wstring urlKey1;
  std::wstring urlKey2;
  int fastOpenMode = 0;
  int tempDocumentMode = 2;
  bool printOnOpen = false;
  int printNotifyWindow = 0;
  std::wstring printerDevMode;
  bool openInMemory = false;
  bool registerOnly = false;  // "/register": start-up ends after the engine set-up
  // Pass 4.
  int panelRequest[kPanelCount] = {-1, -1, -1, -1, -1, -1};
  // The class library's parse.
  int shellCommand = kShellNew;
  std::wstring fileName;
  std::wstring printerName;
  std::wstring driverName;
  std::wstring portName;
};

// The first argument that ends start-up at once (the launcher's own call).
extern const wchar_t kLauncherArgument[];

// ASCII letters lower-cased; everything else unchanged.
std::wstring lowerAscii(std::wstring text);
// The text with every '"' at its start and at its end removed.
std::wstring stripQuotes(std::wstring_view text);

// Each pass walks args[1..]; args[0] is the program.
void readPass1(const std::vector<std::wstring>& args, CommandLineValues& v);
void readPass2(const std::vector<std::wstring>& args, CommandLineValues& v);
// False when "/register" ends start-up; the switches before it are stored.
bool readPass3(const std::vector<std::wstring>& args, CommandLineValues& v);
void readPass4(const std::vector<std::wstring>& args, CommandLineValues& v);
// The class library's parse: "/p", "/pt" with printer, driver and port, "/dde", "/register"
// and "/unregister" (and their server forms), the first plain argument as the file name.
void readShellCommand(const std::vector<std::wstring>& args, CommandLineValues& v);
// URL keys appended to a pending URL, then the shell command turned into "new" so that the
// main frame opens every document itself (print and print-to of a file stay).
void finishShellCommand(CommandLineValues& v);

// The skin folder with trailing CR, LF, TAB, '\', '/' and space removed and '/' turned into '\'.
std::wstring normalizeSkinFolder(std::wstring folder);

// Everything above in start-up's order. registerOnly tells that the walk stopped at pass 3.
CommandLineValues parseViewerCommandLine(const std::vector<std::wstring>& args);

}  // namespace kv::app
