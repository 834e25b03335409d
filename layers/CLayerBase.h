// A page layer of the main view: it is attached to the view's book, sees the book's
// notifications before the view does, paints over the pages and follows the view's scrolling.
// The base class takes part in all of it and consumes nothing; the layers of text, articles,
// drag and drop, knowledge taps, annotations, bookmarks, widgets and links derive from it.
#pragma once

#include "book/BookHostDispatch.h"
#include "platform/mfc/base/CString.h"

class CDC;
class CPDFBook;
struct tagMSG;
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

  // Commands, input and timers the view offers its layers; each answers non-zero when it
  // consumed what it was given (the base consumes nothing).
  virtual BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo);
  // Operations: 2 copy, 4 paste, 5 select all, 6 has a selection (delete and deselect).
  virtual BOOL CanDo(int operation);
  virtual void SelectAll();
  virtual void Deselect();
  virtual void CopySelection();
  virtual void PasteClipboard();
  virtual void DeleteSelection();
  virtual BOOL OnLButtonDown(UINT flags, POINT point);
  virtual BOOL OnLButtonUp(UINT flags, POINT point);
  virtual BOOL OnMouseMove(UINT flags, POINT point);
  virtual BOOL OnLButtonDblClk(UINT flags, POINT point);
  virtual BOOL OnRButtonDown(UINT flags, POINT point);
  virtual BOOL OnKeyUp(UINT key, UINT repeat, UINT flags);
  virtual BOOL OnTimer(UINT_PTR id);
  virtual BOOL PreTranslateMessage(tagMSG* msg);
  // The pupil's drawings of a page onto paper (the printer context, the page, whether the page
  // was centred) and onto the print preview's sheet (the page's rectangle there).
  virtual void DrawForPrint(CDC* dc, int page, int centre);
  virtual void DrawOnPage(CDC* dc, int page, int left, int top, int right, int bottom);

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

  virtual void Activate();
  virtual void Deactivate();
  // Input the view offers the tool before its layers; non-zero when consumed.
  virtual BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo);
  virtual BOOL OnLButtonDown(UINT flags, POINT point);
  virtual BOOL OnLButtonUp(UINT flags, POINT point);
  virtual BOOL OnMouseMove(UINT flags, POINT point);
  virtual BOOL OnLButtonDblClk(UINT flags, POINT point);
  virtual BOOL OnRButtonDown(UINT flags, POINT point);
  virtual BOOL OnKeyDown(UINT key);
  virtual BOOL OnKeyUp(UINT key);
  virtual BOOL PreTranslateMessage(tagMSG* msg);
  // The tool's own cursor (null: the view keeps its arrow) and its context menu resource (0: none).
  virtual HCURSOR GetCursor();
  virtual UINT GetContextMenuId();

private:
  int commandId;
};
