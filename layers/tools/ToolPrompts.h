// The modal popups, message boxes and dialogs the tools and the annotation layer's commands put
// up: the text tool's search-copy popup and web search, the program's message box and message
// dialog, a yes-or-no question, the open-file dialog and the annotation properties dialog. They
// are reached through one replaceable set, so that the tests can answer them as a user would;
// the default set shows the program's own windows where they exist (the search-copy and
// web-search popups among them) and plain stand-ins where the panels have none yet (the
// properties dialog answers Cancel).
#pragma once

#include <windows.h>
#include <commdlg.h>

#include "platform/mfc/base/CString.h"

class CWnd;
class CTavroAnnotation;
class CTavroAnnotManager;
class BookTalkClient;

// The search-copy popup's choices; kPopupCancelled when it was closed.
enum TextPopupChoice { kPopupCancelled = -1, kPopupSearch = 0, kPopupCopy = 1, kPopupHighlight = 2 };

// What the properties dialog is given and what it reports after OK.
struct AnnotPropertiesRequest {
  CWnd* parent = nullptr;
  CTavroAnnotation* annot = nullptr;
  CTavroAnnotManager* manager = nullptr;
  BookTalkClient* talkClient = nullptr;
  bool readOnly = false;
  // Filled by the dialog.
  bool changed = false;
  bool useAsDefault = false;
};

class CToolPrompts {
public:
  virtual ~CToolPrompts() = default;
  virtual int RunSearchCopy(CWnd* host);
  virtual void RunWebSearch(const CString& text, CWnd* host);
  // The program's message box of type OK with an empty title.
  virtual void ShowMessage(const CString& text, CWnd* host);
  // The program's message dialog of type OK with an empty title and the layout adjustment.
  virtual void ShowMessageDialog(const CString& text, int adjustment, CWnd* host);
  // IDYES, IDNO (or another answer of the system's message box).
  virtual int Ask(const CString& text, const CString& caption, UINT type, CWnd* host);
  // An existing file; false when the dialog was cancelled.
  virtual bool ChooseOpenFile(const CString& filter, DWORD options, CWnd* host, CString* path);
  // IDOK or IDCANCEL.
  virtual INT_PTR RunAnnotProperties(AnnotPropertiesRequest* request);
};

// The set in use (the default one until another is installed); null puts the default back.
CToolPrompts* GetToolPrompts();
void SetToolPrompts(CToolPrompts* prompts);

// A string of the program's resources, or the given text when the resources have none.
CString ToolText(UINT id, LPCWSTR fallback);

// The open-file dialogs' options: read-only, its box hidden, the file must exist, the explorer
// look and long names (2625541).
constexpr DWORD kToolOpenFileOptions =
    OFN_READONLY | OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_LONGNAMES;
