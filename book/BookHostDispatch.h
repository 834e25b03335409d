// The order in which every host window of a book (the page view, the full-screen reader)
// handles the book notifications of CPDFBookView, written once so that the hosts only supply
// their own reactions. The current tool and the page layers are a list of handlers that see a
// code before the host does.
#pragma once

#include <vector>

#include "book/CPDFBookView.h"

// A field's in-place editor committed: the value is a heap copy of "index|text" (wchar_t[]) that
// the receiving host's dispatch frees, whoever handles the code.
constexpr WPARAM kBookFieldEdited = 3846;

class CPDFBook;

// A tool or a page layer: a nonzero answer means handled, and the code goes no further.
class BookNotifyHandler {
public:
  virtual ~BookNotifyHandler() = default;
  virtual LRESULT OnViewNotify(WPARAM code, LPARAM value) = 0;
};

// What a host supplies to the dispatch.
class BookNotifyHost {
public:
  virtual ~BookNotifyHost() = default;
  // The attached book, or null.
  virtual CPDFBook* GetBook() = 0;
  virtual POINT GetScrollPosition() = 0;
  // kBookHostAction (the tool and the layers see it first, inside) and kBookOpenPending: answered
  // at once.
  virtual LRESULT OnImmediateCode(WPARAM code, LPARAM value) = 0;
  // The current tool first, then the page layers in stacking order.
  virtual void GetNotifyHandlers(std::vector<BookNotifyHandler*>* handlers) = 0;
  // The host's own reaction when no handler took the code.
  virtual LRESULT OnHostNotify(WPARAM code, LPARAM value) = 0;
  // Refreshes the frame's modified indicator from the book.
  virtual void RefreshModified() {}
  // Where every code that no handler took goes last with its value (null: nowhere).
  virtual HWND GetForwardWindow() { return nullptr; }
  // Codes whose answer is the host's own reaction's and that go no further.
  virtual bool KeepsOwnAnswer(WPARAM code) { return false; }
};

class BookHostDispatch {
public:
  explicit BookHostDispatch(BookNotifyHost* host) : host(host) {}

  // The host's handler of kBookNotifyMessage. A progress text (kBookDownloadProgress) arrives as
  // a heap CString that the dispatch takes over; everyone it is delivered to reads it as a plain
  // LPCWSTR while it is delivered.
  LRESULT Dispatch(WPARAM code, LPARAM value);

  // While the host lays out, every code but the immediate ones is ignored.
  void BeginLayout() { ++layoutDepth; }
  void EndLayout() { --layoutDepth; }
  bool IsLayingOut() const { return layoutDepth > 0; }
  // Whether a reset of the pages (kBookDocCommand with 0 or 1) is being offered: another one
  // meanwhile is dropped. A host that resets its pages by other means marks it for that time.
  bool IsResetting() const { return inDocCommand; }
  void SetResetting(bool running) { inDocCommand = running; }

private:
  BookNotifyHost* host;
  int layoutDepth = 0;
  bool inDocCommand = false;
};
