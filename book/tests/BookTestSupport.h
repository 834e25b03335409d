// What the book's tests under Wine share: an application that records its message boxes, a
// host window that records every notification and answers the queries through the book's host
// dispatch, a frame behind it, and recording managers installed through the factory.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "book/BookHostDispatch.h"
#include "book/BookManagers.h"
#include "book/CPDFBook.h"
#include "platform/mfc/window/CScrollView.h"
#include "platform/mfc/window/CWinApp.h"

// A book that writes no Last* values into the registry on destruction (other test programs
// read them).
std::unique_ptr<CPDFBook> NewBook();
bool Exists(const CString& path);

class CBookTestApp : public CWinApp {
public:
  CBookTestApp() : CWinApp(L"Kaviro Book Tests") {}
  int DoMessageBox(LPCWSTR prompt, UINT type, UINT helpId) override;
  std::vector<CString> prompts;
};

typedef std::vector<std::pair<WPARAM, LPARAM>> CodeList;

// The window codes are forwarded to.
class CRecordingFrame : public CWnd {
public:
  bool Make();
  afx_msg LRESULT OnBookNotify(WPARAM code, LPARAM value);
  CodeList codes;
  std::vector<CString> progressTexts;  // the texts of code 38 as they arrived
  DECLARE_MESSAGE_MAP()
};

// A tool or a layer: answers nonzero for the codes in `handles`, runs `action` on every code.
class RecordingHandler : public BookNotifyHandler {
public:
  LRESULT OnViewNotify(WPARAM code, LPARAM value) override;
  std::vector<WPARAM> handles;
  std::function<void(WPARAM, LPARAM)> action;
  CodeList codes;
};

class CTestBookHost : public CScrollView, public BookNotifyHost {
public:
  CTestBookHost();
  // A child of parent, scrolled to (x, y) over a large area.
  bool Make(CWnd* parent, int x, int y);
  void OnDraw(CDC*) override {}
  afx_msg LRESULT OnBookNotify(WPARAM code, LPARAM value);
  // The open-file list's question, answered for the host's book as the program's view does.
  afx_msg LRESULT OnOpenFileQuery(WPARAM key, LPARAM);

  CPDFBook* GetBook() override { return book; }
  POINT GetScrollPosition() override;
  LRESULT OnImmediateCode(WPARAM code, LPARAM value) override;
  void GetNotifyHandlers(std::vector<BookNotifyHandler*>* list) override;
  LRESULT OnHostNotify(WPARAM code, LPARAM value) override;
  HWND GetForwardWindow() override { return frame ? frame->GetSafeHwnd() : nullptr; }

  BookHostDispatch dispatch;
  CPDFBook* book = nullptr;
  CRecordingFrame* frame = nullptr;
  std::vector<BookNotifyHandler*> handlers;
  CodeList hostCodes;       // what reached the host's own reaction
  CodeList immediateCodes;  // 23 and 514
  int queries = 0;          // scroll queries answered
  std::function<void(WPARAM, LPARAM)> onHost;
  DECLARE_MESSAGE_MAP()
};

// A host and its frame as one top-level window for a test.
struct HostWindows {
  HostWindows();
  ~HostWindows();
  CRecordingFrame frame;
  CTestBookHost* host;  // deletes itself with its window
};

// --- recording managers ---

struct ManagerLog {
  std::vector<std::string> calls;
  bool Has(const std::string& call) const;
};

class RecordingFactory : public BookManagerFactory {
public:
  RecordingFactory();
  ~RecordingFactory() override;
  BookAnnotManager* CreateAnnotManager() override;
  BookTalkClient* CreateTalkClient() override;
  BookMediaPlayers* GetMediaPlayers() override;
  BookUiServices* GetUiServices() override;

  ManagerLog log;
  // The talk client's document id and talker name, and the talks it will load.
  CString talkDocumentId;
  CString talkerName;
  // Skin INI text (written to a file) and the files it may name.
  std::string skinIni;
  // The progress windows the book made, and the answer of IsProgressCancelled (which a test's
  // own thread may give while the book waits on a download).
  std::atomic<bool> cancelProgress{false};
  std::vector<std::string> progressMessages;
  std::vector<std::pair<long long, long long>> progressPositions;
  int openWindows = 0;

private:
  BookManagerFactory* previous;
  BookMediaPlayers* media;
  BookUiServices* ui;
};

// Paths of the tests: UTF-16 of a UTF-8 path.
CString WidePath(const std::string& path);
// Writes the document to a new file of the test folder; its path.
std::string WriteFixture(const std::string& name, const std::string& bytes);
// A small document of `pages` pages.
std::string PagesPdf(int pages);
// Empty 200 x 200 pages (page k is object 2 + k) whose bookmark list holds one item per entry:
// its page and further entries of its dictionary (/T (Title) /C [1 0 0]); the items are the
// objects after the pages, in order.
std::string BookmarkListPdf(int pages, const std::vector<std::pair<int, std::string>>& items);
// reg.exe with the arguments, as another process sees the registry: its exit code, and what
// it printed into output when given.
DWORD RunReg(const std::wstring& arguments, std::string* output = nullptr);
// The registry value under the settings key through reg.exe, as it prints it ("" when absent).
std::string RegQuery(const wchar_t* name);
void RegDeleteSettings();
// Pumps messages until done() or the time runs out.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);

#ifdef BOOK_SAVED_FOLDER
// Writes bytes to a file of the folder a peer check reads after the test program (qpdf and
// mutool do not run under Wine); its path.
inline CString WritePeerFile(const wchar_t* name, const std::string& bytes) {
  CString folder(BOOK_SAVED_FOLDER);
  CreateDirectoryW(folder, nullptr);
  CString path = folder + L"\\" + name;
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  if (file != INVALID_HANDLE_VALUE) {
    WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
    CloseHandle(file);
  }
  return path;
}
#endif
