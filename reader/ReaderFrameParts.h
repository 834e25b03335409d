// What the full-screen reader frame holds besides its page window, as the frame sees it: the top
// bar (CFullScreenTool), the bottom bar (CFullScreenBottomTool), the scroll bar
// (CFullScreenScrollBar) and the side panels (CFullScreenPanel), each a window with the calls the
// frame makes on it; and ReaderFrameParts, which makes them and holds what the frame asks of the
// rest of the program: its message boxes, the close question, the lesson-progress dialog, the
// activity popup and the starts of the textbook package's companion programs. The default parts
// make the skinned bars; the panels come with their own pieces: until then the default parts make
// none and the frame does without them, as it does whenever one is missing. Tests put recording parts in
// place. The application's values the reader reads are ReaderAppValues (gReaderApp), filled by the
// program at start-up.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/base/CString.h"
#include "platform/mfc/window/CWnd.h"
#include "reader/CFullScreenBottomTool.h"
#include "reader/CFullScreenScrollBar.h"
#include "reader/CFullScreenTool.h"
#include "reader/rules/ReaderFrameRules.h"

class CFullScreenFrame;
class CPDFBook;

// A side panel.
class CFullScreenPanel : public CWnd {
public:
  ~CFullScreenPanel() override = default;
  virtual void SetBook(CPDFBook* book) {}
  // The start search of "/s:" and its page, handed to a new search panel.
  virtual void SetStartSearch(const CString& text, int page) {}
  virtual void SetSearchText(const CString& text) {}
  // A book notification the panel follows (thumbnails, bookmarks, annotation list).
  virtual void OnBookNotify(WPARAM code, LPARAM value) {}
};

class ReaderFrameParts {
public:
  virtual ~ReaderFrameParts() = default;
  virtual CFullScreenTool* MakeTopBar(CFullScreenFrame* frame, const CString& skin, int alignment);
  virtual CFullScreenBottomTool* MakeBottomBar(CFullScreenFrame* frame, const CString& skin, int alignment);
  virtual CFullScreenScrollBar* MakeScrollBar(CFullScreenFrame* frame);
  // A panel made with the frame as parent and created from its template, hidden; null when none.
  virtual CFullScreenPanel* MakePanel(CFullScreenFrame* frame, kv::reader::ReaderPanelKind kind);
  // The activity popup at that screen point; null when none.
  virtual CWnd* MakeActivityPopup(CFullScreenFrame* frame, POINT at);
  // The lesson-progress dialog, modal, for the book.
  virtual void RunSaveProgress(CFullScreenFrame* frame, CPDFBook* book);
  // The "Close?" question: IDOK, IDCANCEL, or 0 when its close box dismissed it.
  virtual int CloseQuestion(CFullScreenFrame* frame);
  // The program's message box (CommonMessageBox), OK only.
  virtual int Message(CWnd* parent, const CString& text, const CString& title);
  // The class library's message box.
  virtual int LibraryMessage(const CString& text);
  // ShellExecute with the verb "open" and SW_SHOW; the shell's result.
  virtual INT_PTR StartProgram(HWND window, const CString& file, const CString& parameters,
                               const CString& directory);
  // A top-level window of that class (null: any) and title.
  virtual HWND FindProgramWindow(LPCWSTR className, LPCWSTR title);
  // The address opened in the browser.
  virtual void OpenAddress(const CString& address);
};
ReaderFrameParts* GetReaderFrameParts();
// Null restores the frame's own parts.
void SetReaderFrameParts(ReaderFrameParts* parts);

// The application's values the reader reads.
struct ReaderAppValues {
  // Whether an application object is there (without one the title is the display name).
  bool hasApplication = false;
  CString textbookTitle;
  // 1 "cc", 11 "en", 12 "en2", else the plain pictures.
  int courseKind = 0;
  // The course document, relative to the skin folder.
  CString courseDocument;
  // The companion programs' base folder (empty: the root of the current drive).
  CString companionBase;
  // Whether the text names one of the course documents.
  bool (*isCourseDocument)(LPCWSTR text) = nullptr;
  // The unit and section the top bar's chapter combos chose: their documents (relative to the
  // skin folder) and the unit's printed page. No unit chosen while unitChosen is false.
  bool unitChosen = false;
  bool sectionChosen = false;
  CString unitDocument;
  CString sectionDocument;
  int unitPage = 0;
  // The clip reader's course table and the course, unit and section its top bar's combos chose.
  std::vector<kv::reader::Course> courses;
  kv::reader::TocChoice tocChoice;
};
extern ReaderAppValues gReaderApp;

// The companion programs' names in the textbook package.
extern const wchar_t kCompanionFolder[];            // below the base folder's parent
extern const wchar_t kCompanionMainProgram[];       // 900
extern const wchar_t kCompanionMainClass[];         // its window's class
extern const wchar_t kCompanionReferenceProgram[];  // 915
extern const wchar_t kCompanionReferenceSuffix[];   // its window title after the textbook title
extern const wchar_t kCompanionBoardProgram[];      // 918
extern const wchar_t kCompanionViewerProgram[];     // 919
extern const wchar_t kCompanionDictionary[];        // the dictionary document below the skin folder
