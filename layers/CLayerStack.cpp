/*
 * Owns the layers and one optional tool and passes each window event along them in a fixed order,
 * using the loop helpers of the layer rules. Routed events stop at the first taker, while
 * broadcasts such as Attach, Enable and OnScrollBy reach each layer. Tool changes pass through
 * SetTool, which keeps the tool, its id and its cursor in step and deletes the tool it replaces.
 * Attach should precede tool presses that switch tools, because the stack's own switch reports to
 * the view stored there.
 */
#include "layers/CLayerStack.h"

#include <windows.h>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "layers/rules/LayerRouting.h"
#include "platform/mfc/base/CCmdTarget.h"

using kv::layers::EachFirstToLast;
using kv::layers::EachLastToFirst;
using kv::layers::FirstThat;
using kv::layers::OfferFirstToLast;
using kv::layers::OfferLayersBackThenTool;
using kv::layers::OfferToolThenLayers;

CLayerStack::~CLayerStack() {
  DeleteLayers();
  DeleteTool();
}

// The first match in creation order wins, so a second layer of the same name cannot be reached
// this way.
CLayerBase* CLayerStack::Find(LPCWSTR name) const {
  if (!name) return nullptr;
  return FirstThat(layers, [name](CLayerBase* layer) { return layer->GetName().Compare(name) == 0; });
}

void CLayerStack::DeleteLayers() {
  // A layer's destructor may still ask the stack for its neighbours: each leaves the list first.
  for (size_t i = 0; i < layers.size(); ++i) {
    CLayerBase* layer = layers[i];
    // The slot is nulled and not erased, so the indexes stay put during the loop. While the second
    // of three layers is being destroyed, the list reads null, null, third.
    layers[i] = nullptr;
    delete layer;
  }
  layers.clear();
}

void CLayerStack::Attach(CPDFBook* book, CWnd* host) {
  // Stored before the layers attach, so a layer that reaches the stack from its Attach already
  // finds the new view.
  bookView = book ? book->GetBookView() : nullptr;
  EachFirstToLast(layers, [&](CLayerBase* layer) { layer->Attach(book, host); });
}

// Calls must come in pairs, because each layer counts them: two nested false calls take 1 to -1,
// and two true calls are needed to bring it back to 1.
void CLayerStack::Enable(bool enable) {
  EachFirstToLast(layers, [&](CLayerBase* layer) { layer->Enable(enable); });
}

void CLayerStack::Shutdown(bool final) {
  EachFirstToLast(layers, [&](CLayerBase* layer) { layer->Shutdown(final); });
}

bool CLayerStack::OnLButtonDown(UINT flags, POINT point) {
  if (tool) {
    // The answer is saved first because SetTool deletes this tool. An untaken press still goes on
    // to the layers after the switch.
    const bool taken = tool->OnLButtonDown(flags, point) != FALSE;
    // In the full-screen window a zoom tool zooms once.
    if (zoomPressReturnsToHand && (toolId == kToolZoomIn || toolId == kToolZoomOut))
      SetTool(kToolHand, CToolBase::LoadToolCursor(kCursorHand), nullptr, bookView);
    if (taken) return true;
  }
  return OfferFirstToLast(layers,
                          [&](CLayerBase* layer) { return layer->OnLButtonDown(flags, point) != FALSE; });
}

bool CLayerStack::OnLButtonUp(UINT flags, POINT point) {
  return OfferToolThenLayers(
      tool, layers, [&](CToolBase* t) { return t->OnLButtonUp(flags, point) != FALSE; },
      [&](CLayerBase* layer) { return layer->OnLButtonUp(flags, point) != FALSE; });
}

bool CLayerStack::OnMouseMove(UINT flags, POINT point) {
  return OfferToolThenLayers(
      tool, layers, [&](CToolBase* t) { return t->OnMouseMove(flags, point) != FALSE; },
      [&](CLayerBase* layer) { return layer->OnMouseMove(flags, point) != FALSE; });
}

bool CLayerStack::OnLButtonDblClk(UINT flags, POINT point) {
  return OfferToolThenLayers(
      tool, layers, [&](CToolBase* t) { return t->OnLButtonDblClk(flags, point) != FALSE; },
      [&](CLayerBase* layer) { return layer->OnLButtonDblClk(flags, point) != FALSE; });
}

bool CLayerStack::OnRButtonDown(UINT flags, POINT point) {
  return OfferToolThenLayers(
      tool, layers, [&](CToolBase* t) { return t->OnRButtonDown(flags, point) != FALSE; },
      [&](CLayerBase* layer) { return layer->OnRButtonDown(flags, point) != FALSE; });
}

void CLayerStack::Paint(CDC* dc) {
  // The reverse of the input order: the layer painted last, and so lying on top, is also the first
  // to be offered a click.
  EachLastToFirst(layers, [&](CLayerBase* layer) { layer->Paint(dc); });
  if (tool) tool->Paint(dc);
}

bool CLayerStack::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  return OfferLayersBackThenTool(
      tool, layers, [&](CToolBase* t) { return t->OnCmdMsg(id, code, extra, handlerInfo) != FALSE; },
      [&](CLayerBase* layer) { return layer->OnCmdMsg(id, code, extra, handlerInfo) != FALSE; });
}

LRESULT CLayerStack::OnViewNotify(WPARAM code, LPARAM value) {
  // Any non-zero answer from the tool ends the journey before a layer hears of the notification,
  // so a tool that only listens must answer 0.
  if (tool)
    if (LRESULT answer = tool->OnViewNotify(code, value)) return answer;
  LRESULT answer = 0;
  // The lambda stores each answer as it goes, so after the loop the variable holds the one that
  // stopped it, or the last layer's 0.
  OfferFirstToLast(layers,
                   [&](CLayerBase* layer) { return (answer = layer->OnViewNotify(code, value)) != 0; });
  return answer;
}

// Appends to the caller's list without clearing it. The pointers stay the stack's property, so the
// list must not be used after a tool switch or after the layers are deleted.
void CLayerStack::GetNotifyHandlers(std::vector<BookNotifyHandler*>* handlers) {
  if (tool) handlers->push_back(tool);
  EachFirstToLast(layers, [&](CLayerBase* layer) { handlers->push_back(layer); });
}

bool CLayerStack::OnTimer(UINT_PTR id) {
  return OfferFirstToLast(layers, [&](CLayerBase* layer) { return layer->OnTimer(id) != FALSE; });
}

// Answers of 0 or below pass the search on: with -1, 0 and 5 from three layers the result is 5.
int CLayerStack::OnToolHitTest(POINT point, tagTOOLINFOW* info) {
  return kv::layers::FirstHitAboveZero(layers,
                                       [&](CLayerBase* layer) { return layer->OnToolHitTest(point, info); });
}

bool CLayerStack::PreTranslateMessage(tagMSG* msg) {
  return OfferToolThenLayers(
      tool, layers, [&](CToolBase* t) { return t->PreTranslateMessage(msg) != FALSE; },
      [&](CLayerBase* layer) { return layer->PreTranslateMessage(msg) != FALSE; });
}

bool CLayerStack::OnKeyUpLayers(UINT key, UINT repeat, UINT flags) {
  return OfferFirstToLast(layers,
                          [&](CLayerBase* layer) { return layer->OnKeyUp(key, repeat, flags) != FALSE; });
}

void CLayerStack::OnScrollBy(int dx, int dy, BOOL doScroll) {
  EachFirstToLast(layers, [&](CLayerBase* layer) { layer->OnScrollBy(dx, dy, doScroll); });
  if (tool) tool->OnScrollBy(dx, dy, doScroll);
}

bool CLayerStack::CanEditAny(int operation) {
  return FirstThat(layers, [&](CLayerBase* layer) { return layer->CanEdit(operation) != FALSE; }) != nullptr;
}

// The layer is asked again at the moment of the command, so an earlier CanEditAny result is not
// relied upon. Only the first able layer copies, even when several could.
bool CLayerStack::Copy() {
  CLayerBase* layer = FirstThat(layers, [](CLayerBase* l) { return l->CanEdit(kLayerEditCopy) != FALSE; });
  if (layer) layer->Copy();
  return layer != nullptr;
}

bool CLayerStack::Paste() {
  CLayerBase* layer = FirstThat(layers, [](CLayerBase* l) { return l->CanEdit(kLayerEditPaste) != FALSE; });
  if (layer) layer->Paste();
  return layer != nullptr;
}

bool CLayerStack::SelectAll() {
  CLayerBase* layer =
      FirstThat(layers, [](CLayerBase* l) { return l->CanEdit(kLayerEditSelectAll) != FALSE; });
  if (layer) layer->SelectAll();
  return layer != nullptr;
}

void CLayerStack::Deselect() {
  EachFirstToLast(layers, [](CLayerBase* layer) { layer->Deselect(); });
}

void CLayerStack::Delete() {
  EachFirstToLast(layers, [](CLayerBase* layer) { layer->Delete(); });
}

int CLayerStack::SetTool(int id, HCURSOR newCursor, CToolBase* newTool, CPDFBookView* bookView) {
  // The id must be filled in before the comparison below; otherwise a tool passed with id 0 would
  // not be recognised as the current one.
  if (id == 0 && newTool) id = newTool->GetCommandId();
  if (!newCursor && newTool) newCursor = newTool->GetCursor();
  // Ownership of newTool passes to the stack even when nothing changes. Offering the installed
  // tool itself is harmless, since the pointers are compared before the delete.
  if (id == toolId) {
    // Callers check the current id before they make a tool; one made all the same goes.
    if (newTool != tool) delete newTool;
    return toolId;
  }
  if (tool) {
    CToolBase* old = tool;
    // The slot is emptied before Deactivate, so a call back into the stack from there cannot reach
    // the dying tool. Until it returns, toolId still names the old one.
    tool = nullptr;
    old->Deactivate();
    delete old;
  }
  toolId = id;
  cursor = newCursor;
  tool = newTool;
  if (cursor) ::SetCursor(cursor);
  // Activation comes after id, cursor and tool are stored, so the new tool sees a finished switch;
  // the view is told last.
  if (tool) tool->Activate();
  if (bookView) bookView->PostNotify12(toolId);
  return toolId;
}

// The caller gives the tool away and must not use it afterwards, since it may already be deleted.
// Zero and null are passed on so that SetTool reads the id and cursor from the tool.
void CLayerStack::OfferTool(CToolBase* offered, CPDFBookView* bookView) {
  if (!offered) return;
  if (offered->GetCommandId() == toolId && offered != tool) {
    delete offered;
    return;
  }
  SetTool(0, nullptr, offered, bookView);
}

// Neither Deactivate nor the view's notice runs, and toolId and cursor keep their values, so this
// is for teardown and not for switching tools.
void CLayerStack::DeleteTool() {
  CToolBase* old = tool;
  tool = nullptr;
  delete old;
}
