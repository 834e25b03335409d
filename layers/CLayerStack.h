// The layers and the tool slot of one page window, and every loop by which the window hands
// them its traffic. Both page windows (the main view and the full-screen reader's page window)
// keep one: the window fills the layers in creation order when it is created, routes its events
// through the stack, and deletes the stack with itself. The order of each loop (who is asked
// first, whether an answer ends the journey) is the stack's, not the window's.
#pragma once

#include <vector>

#include "layers/CLayerBase.h"
#include "layers/CToolBase.h"

struct AFX_CMDHANDLERINFO;

class CLayerStack {
public:
  CLayerStack() = default;
  // Deletes the layers first to last, then the tool.
  ~CLayerStack();
  CLayerStack(const CLayerStack&) = delete;
  CLayerStack& operator=(const CLayerStack&) = delete;

  // --- the layers, in creation order (null entries, layers that could not be made, are skipped)
  void Add(CLayerBase* layer) { layers.push_back(layer); }
  // The layer of that name (compared with case), or null.
  CLayerBase* Find(LPCWSTR name) const;
  // Deletes the layers first to last and empties the list.
  void DeleteLayers();
  // Attaches every layer to the book and host, first to last; the stack keeps the book's view
  // for the notices of its own tool switches.
  void Attach(CPDFBook* book, CWnd* host);
  // A layout change begins (false) or ends (true): every layer, first to last.
  void Enable(bool enable);
  // The host window is being destroyed.
  void Shutdown(bool final);

  // --- routing; each answers true when someone took the event
  // Pointer events: the tool, then the layers first to last. With zoomPressReturnsToHand a press
  // of a zoom tool returns to the hand tool once the tool has acted, whatever it answered.
  bool OnLButtonDown(UINT flags, POINT point);
  bool OnLButtonUp(UINT flags, POINT point);
  bool OnMouseMove(UINT flags, POINT point);
  bool OnLButtonDblClk(UINT flags, POINT point);
  bool OnRButtonDown(UINT flags, POINT point);
  // The pages are painted; then the layers last to first, so that the first lies on top; then
  // the tool.
  void Paint(CDC* dc);
  // Commands and their updates: the layers last to first, then the tool.
  bool OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);
  // Book notifications: the tool, then the layers first to last; the answer that ended it (0:
  // nobody took it).
  LRESULT OnViewNotify(WPARAM code, LPARAM value);
  // The book-notification handlers in that order, for the host's dispatch.
  void GetNotifyHandlers(std::vector<BookNotifyHandler*>* handlers);
  // Timers: the layers first to last.
  bool OnTimer(UINT_PTR id);
  // Tooltips: the first answer above 0, first to last; else -1.
  int OnToolHitTest(POINT point, tagTOOLINFOW* info);
  // Pre-translation: the tool, then the layers first to last.
  bool PreTranslateMessage(tagMSG* msg);
  // Key releases reach the layers first to last; true when one took it (the tool comes after,
  // at the host, which decides on the default processing by its answer).
  bool OnKeyUpLayers(UINT key, UINT repeat, UINT flags);
  // Scrolling: every layer first to last, then the tool; answers are not used.
  void OnScrollBy(int dx, int dy, BOOL doScroll);

  // --- edit commands
  // Whether any layer can do the operation now.
  bool CanEditAny(int operation);
  // Copy, Paste, Select All: the first layer that can do it does it; false when none can.
  bool Copy();
  bool Paste();
  bool SelectAll();
  // Deselect and Delete reach every layer.
  void Deselect();
  void Delete();

  // --- the tool slot
  // Installs a tool. A 0 id or null cursor is taken from the tool. The current id changes
  // nothing, and a tool offered with it is deleted. Otherwise the old tool is deactivated and
  // deleted, the new one stored and activated, and the book view (when a book is attached)
  // told the new id. Answers the current id.
  int SetTool(int id, HCURSOR newCursor, CToolBase* newTool, CPDFBookView* bookView);
  // Book notification 32: a tool whose id is the current one is deleted, any other installed.
  void OfferTool(CToolBase* offered, CPDFBookView* bookView);
  // Deletes the tool without the switch (the host is going).
  void DeleteTool();

  std::vector<CLayerBase*> layers;
  CToolBase* tool = nullptr;
  int toolId = 0;
  // The cursor of the current tool (the hand's when the slot is empty). Cursors are shared
  // resources here (LoadCursor): the stack never destroys one, since a shared cursor destroyed
  // is gone for every window of the process.
  HCURSOR cursor = nullptr;
  // The full-screen page window's rule: a press with a zoom tool zooms once and the window
  // returns to the hand tool. The main view keeps the zoom tool.
  bool zoomPressReturnsToHand = false;
  // The attached book's view (null without a book).
  CPDFBookView* bookView = nullptr;
};
