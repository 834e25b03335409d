// What the tool tests under Wine share: a book over a small text document (four pages of two
// lines each, or annotations of the caller's) with the program's annotation manager and editor,
// shown at 96 dpi in a page window that installs the tools handed to it as the page windows do;
// an annotation manager that numbers what it creates in the PDF (the writing of new annotations
// into the document is the manager's own work, not the tools'); and prompts answered as a user
// would answer them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "annotations/CTavroAnnotManager.h"
#include "book/BookManagers.h"
#include "layers/CLayerStack.h"
#include "layers/tools/ToolPrompts.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/window/CWnd.h"
#include "services/settings/ViewerPreferences.h"
#include "tests/support/TestTempDir.h"
#include "text/CPageViewInfo.h"

class CPDFAnnotEditor;
class CPDFBook;
class CTavroAnnotation;

class CToolsTestApp : public CWinApp {
public:
  CToolsTestApp() : CWinApp(L"Kaviro Tool Tests") {}
};

// One book notification the host received.
struct ToolNotice {
  WPARAM code;
  LPARAM value;
  bool posted;
};

// A page window with a tool slot: code 32 installs the tool offered, command 32842 returns to
// the hand, 57634 copies the book's selection, the scroll queries are answered from `scroll`;
// every other notice and command is logged.
class CToolTestHost : public CWnd {
public:
  bool Make(int width, int height);
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  afx_msg LRESULT OnBookNotify(WPARAM code, LPARAM value);
  afx_msg void OnDestroy();
  std::vector<ToolNotice> notices;
  // The records of code 15 (show a view) as they were when sent.
  std::vector<CPageViewInfo> shownViews;
  std::vector<UINT> commands;
  CLayerStack stack;
  CPDFBook* book = nullptr;
  // The scroll position the host answers the book's queries with.
  POINT scroll = {0, 0};
  // The notices go to the stack's tool and layers first, as in the program's page windows.
  bool routeToStack = false;
  DECLARE_MESSAGE_MAP()
};

// The program's manager, but each annotation created in the PDF gets the next object number
// from 900 on (with the attachment recorded), as the document's own numbers would be.
class CNumberingAnnotManager : public CTavroAnnotManager {
public:
  int CreatePdfAnnot(BookAnnotEditor* editor, BookAnnotation* annot, int attachment, int extra) override;
  int next = 900;
  std::vector<int> attachments;
};

// Prompts that answer from a script and log what was shown ("message:TEXT", "dialog:TEXT",
// "ask:TEXT", "file:FILTER", "web:TEXT", "properties").
class CScriptedPrompts : public CToolPrompts {
public:
  int RunSearchCopy(CWnd* host) override;
  void RunWebSearch(const CString& text, CWnd* host) override;
  void ShowMessage(const CString& text, CWnd* host) override;
  void ShowMessageDialog(const CString& text, int adjustment, CWnd* host) override;
  int Ask(const CString& text, const CString& caption, UINT type, CWnd* host) override;
  bool ChooseOpenFile(const CString& filter, DWORD options, CWnd* host, CString* path) override;
  INT_PTR RunAnnotProperties(AnnotPropertiesRequest* request) override;

  int choice = kPopupCancelled;
  int answer = IDNO;
  // Empty: the file dialog is cancelled.
  std::wstring file;
  // What the properties dialog does: null answers Cancel.
  INT_PTR (*properties)(AnnotPropertiesRequest* request) = nullptr;
  std::vector<std::wstring> log;
  int adjustment = 0;
  DWORD fileOptions = 0;
};

// A PDF of `pages` pages of 300 x 300 points, each with two lines of Helvetica 14 text:
// "Alpha beta gamma delta" at y 250 and "Page N second line" at y 210, from x 30.
std::string TextDocument(int pages);

// The book over the document at 96 dpi (4 pixels for 3 points), in single-page mode (or the
// one-column mode), with the numbering manager and the program's editor.
class ToolTestBase {
public:
  bool Open(const std::string& pdf, int viewMode = 1);
  void Close();
  // One gesture: moves and the release are queued, then the tool gets the press.
  BOOL Press(CToolBase* tool, POINT at, const std::vector<POINT>& moves = {}, bool shift = false,
             bool ctrl = false);
  POINT OnPage(int page, double x, double y);
  std::vector<CTavroAnnotation*> Annots(int page);
  std::vector<ToolNotice> Codes(WPARAM code);
  static void Pump();
  static void SetKeys(bool ctrl, bool shift);

  CToolsTestApp app;
  CToolTestHost host;
  TestTempDir dir;
  CPDFBook* book = nullptr;
  CNumberingAnnotManager* manager = nullptr;
  CPDFAnnotEditor* editor = nullptr;
  CScriptedPrompts prompts;
  kv::settings::ViewerPreferenceRecord savedPreferences;
};
