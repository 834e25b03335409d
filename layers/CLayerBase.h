// A page layer of the main view: it is attached to the view's book, sees the book's
// notifications before the view does, paints over the pages and follows the view's scrolling.
// The base class takes part in all of it and consumes nothing; the layers of text, articles,
// drag and drop, knowledge taps, annotations, bookmarks, widgets and links derive from it.
#pragma once

#include "book/BookHostDispatch.h"
#include "platform/mfc/base/CString.h"

class CDC;
class CPDFBook;
class CStickerAnimationManager;
class CWnd;

class CLayerBase : public BookNotifyHandler {
public:
  CLayerBase(CPDFBook* book, CWnd* view, LPCWSTR name);
  ~CLayerBase() override;
  CLayerBase(const CLayerBase&) = delete;
  CLayerBase& operator=(const CLayerBase&) = delete;

  virtual void Attach(CPDFBook* newBook, CWnd* newView);
  virtual void Detach(bool destroying);
  // A counter: the layer acts while it is above 0 (layout changes lower it for their duration).
  virtual void Enable(bool enable);
  virtual void Paint(CDC* dc);
  virtual void OnScrollBy(int dx, int dy, BOOL doScroll);
  LRESULT OnViewNotify(WPARAM code, LPARAM value) override;

  const CString& GetName() const { return name; }
  bool IsEnabled() const { return enableCount > 0; }

protected:
  CPDFBook* book;
  CWnd* view;
  CString name;
  int enableCount = 1;
};

// The active interaction tool of a view (null in the view is the hand tool).
class CToolBase : public BookNotifyHandler {
public:
  explicit CToolBase(int commandId) : commandId(commandId) {}
  ~CToolBase() override = default;
  virtual void Draw(CDC* dc);
  virtual void OnScrollBy(int dx, int dy, BOOL doScroll);
  LRESULT OnViewNotify(WPARAM code, LPARAM value) override;
  int GetCommandId() const { return commandId; }

private:
  int commandId;
};
