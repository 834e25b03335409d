// A page layer of a page window (the main view or the full-screen reader's page window): it is
// attached to the window's book, sees the book's notifications, input, timers and commands in
// the stack's order (layers/CLayerStack.h), paints over the pages and follows the scrolling.
// The base takes part in all of it and takes nothing, so a layer class that overrides nothing is
// inert; the layers of text, articles, drag and drop, knowledge taps, annotations, drawings,
// bookmarks, widgets and links derive from it. Commands and their update handlers reach a layer
// through the class library's command routing, so each layer class may have its message map.
#pragma once

#include "book/BookHostDispatch.h"
#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/base/CString.h"

class CDC;
class CPDFBook;
class CPDFBookView;
struct tagMSG;
struct tagTOOLINFOW;
class CWnd;

// Operations CanEdit is asked about.
enum LayerEditOperation {
  kLayerEditCopy = 2,
  kLayerEditPaste = 4,
  kLayerEditSelectAll = 5,
  // Delete and Deselect both ask for this one.
  kLayerEditSelection = 6,
};

class CLayerBase : public CCmdTarget, public BookNotifyHandler {
public:
  // A null name gives an empty one; the layer starts visible and enabled (count 1) and attached
  // to book and host.
  CLayerBase(LPCWSTR name, CPDFBook* book, CWnd* host);
  ~CLayerBase() override;
  CLayerBase(const CLayerBase&) = delete;
  CLayerBase& operator=(const CLayerBase&) = delete;

  // A derived Attach calls this first and then rebuilds what it keeps of the book.
  virtual int Attach(CPDFBook* newBook, CWnd* newHost);
  // The host window is being destroyed; final is false for the page window of a page player,
  // which is hidden and kept.
  virtual void Shutdown(bool final);
  virtual void Delete();
  virtual void Copy();
  virtual void Paste();
  virtual void SelectAll();
  virtual void Deselect();
  // Whether the layer can do one of the LayerEditOperation codes now.
  virtual BOOL CanEdit(int operation);
  virtual void SetVisible(int flag);
  virtual int IsVisible();
  // A counter: the layer acts while it is 1 or more. Layout changes lower it for their time and
  // may nest, so it can fall below 0. Answers the new count.
  virtual int Enable(bool enable);
  // Only the drawing layer draws itself onto another surface at a zoom of its choice.
  virtual void PaintTo(CDC* dc, bool useZoom, int zoom);
  virtual void Paint(CDC* dc);
  virtual int OnScrollBy(int dx, int dy, BOOL doScroll);
  // Input, in client pixels of the host; non-zero when taken (the event goes no further).
  virtual BOOL OnLButtonDown(UINT flags, POINT point);
  virtual BOOL OnLButtonUp(UINT flags, POINT point);
  virtual BOOL OnMouseMove(UINT flags, POINT point);
  virtual BOOL OnLButtonDblClk(UINT flags, POINT point);
  virtual BOOL OnRButtonDown(UINT flags, POINT point);
  LRESULT OnViewNotify(WPARAM code, LPARAM value) override;
  // Above 0: the tooltip id of what lies under the point; -1 nothing.
  virtual int OnToolHitTest(POINT point, tagTOOLINFOW* info);
  virtual BOOL OnKeyDown(UINT key, UINT repeat, UINT flags);
  virtual BOOL OnKeyUp(UINT key, UINT repeat, UINT flags);
  virtual BOOL OnTimer(UINT_PTR id);
  virtual BOOL PreTranslateMessage(tagMSG* msg);
  // The pupil's drawings of a page onto paper (the printer context, the page, whether the page
  // was centred) and onto the print preview's sheet (the page's rectangle there).
  virtual void DrawForPrint(CDC* dc, int page, int centre);
  virtual void DrawOnPage(CDC* dc, int page, int left, int top, int right, int bottom);

  const CString& GetName() const { return name; }
  bool IsEnabled() const { return enableCount > 0; }
  int GetEnableCount() const { return enableCount; }
  CPDFBook* GetBook() const { return book; }
  CWnd* GetHost() const { return host; }

protected:
  CString name;
  CPDFBook* book = nullptr;
  CPDFBookView* bookView = nullptr;
  CWnd* host = nullptr;
  int visible = 1;
  int enableCount = 1;
};
