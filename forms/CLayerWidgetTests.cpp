// The answers of classroom tests that a click on a plain field cannot give: a line drawn from a
// line answer's box to one of its destinations, a spot found on a spot-difference picture (each
// tracks the mouse with a rubber-band tracker of its own that draws no band), and a colouring
// region, which hands its palettes to the host.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/document/annots/PdfAnnot.h"
#include "forms/BookTestManager.h"
#include "forms/CLayerWidget.h"
#include "forms/FormFieldModel.h"
#include "platform/mfc/window/CRectTracker.h"
#include "platform/mfc/window/CWnd.h"

namespace {

// The crosshair of the answers' trackers: the program's own, else the system's.
class CrosshairCursor {
public:
  CrosshairCursor() {
    own = ::LoadCursorW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(31990));
    previous = ::SetCursor(own ? own : ::LoadCursorW(nullptr, IDC_CROSS));
  }
  ~CrosshairCursor() {
    ::SetCursor(previous);
    if (own) ::DestroyCursor(own);
  }
  CrosshairCursor(const CrosshairCursor&) = delete;
  CrosshairCursor& operator=(const CrosshairCursor&) = delete;

private:
  HCURSOR own = nullptr;
  HCURSOR previous = nullptr;
};

RECT Normalized(RECT r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

// The widget's rectangle (PDF units of its page) in view coordinates; empty without a widget.
RECT WidgetViewRect(CPDFBook* book, FormFieldModel* model, const TestObject* object) {
  PdfAnnot* widget = model->GetWidget(object->fieldIndex, object->widgetIndex);
  const int page = model->GetWidgetPage(object->fieldIndex, object->widgetIndex);
  if (!widget || page < 1) return RECT{0, 0, 0, 0};
  const double rect[4] = {widget->xMin, widget->yMin, widget->xMax, widget->yMax};
  return Normalized(book->PageToViewRect(page, rect));
}

// The line from a line answer's box to where the mouse is, snapped to the centre of the last
// listed destination under it.
class CPairLineTracker : public CRectTracker {
public:
  CPairLineTracker(CWnd* hostA, POINT originA, RECT box, std::vector<RECT> destsA)
      : host(hostA), origin(originA), dests(std::move(destsA)) {
    m_sizeMin = CSize(0, 0);
    start = end = POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    bounds = box;
    for (const RECT& d : dests) ::UnionRect(&bounds, &bounds, &d);
  }
  void OnChangedRect(const CRect&) override {
    moved = 1;
    DrawLine();
    end = POINT{m_rect.right + origin.x, m_rect.bottom + origin.y};
    const POINT mouse = end;
    hitIndex = -1;
    for (size_t k = 0; k < dests.size(); ++k) {
      if (!::PtInRect(&dests[k], mouse)) continue;
      end = POINT{(dests[k].left + dests[k].right) / 2, (dests[k].top + dests[k].bottom) / 2};
      hitIndex = (int)k;
    }
    DrawLine();
  }
  // The band itself is never drawn: the line is.
  void DrawTrackerRect(LPCRECT, CWnd*, CDC*, CWnd*) override {}
  // Draws the line start-end in XOR (a second drawing erases it).
  void DrawLine() {
    if (start.x == end.x && start.y == end.y) return;
    HDC dc = ::GetDC(host->m_hWnd);
    if (!dc) return;
    POINT oldOrigin;
    ::SetWindowOrgEx(dc, origin.x, origin.y, &oldOrigin);
    const int oldRop = ::SetROP2(dc, R2_XORPEN);
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    LOGBRUSH hatch = {BS_HATCHED, RGB(0, 0, 0), HS_BDIAGONAL};
    HPEN pen = ::ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 3, &hatch, 0, nullptr);
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    const int oldMode = ::SetBkMode(dc, OPAQUE);
    const COLORREF oldBack = ::SetBkColor(dc, RGB(152, 78, 22));
    ::MoveToEx(dc, start.x, start.y, nullptr);
    ::LineTo(dc, end.x, end.y);
    ::SetBkColor(dc, oldBack);
    ::SetBkMode(dc, oldMode);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
    ::SelectObject(dc, oldBrush);
    ::SetROP2(dc, oldRop);
    ::SetWindowOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
    ::GdiFlush();
    ::ReleaseDC(host->m_hWnd, dc);
    drawn = !drawn;
  }

  CWnd* host;
  POINT origin;
  std::vector<RECT> dests;
  POINT start, end;
  RECT bounds;
  int moved = 0;
  int hitIndex = -1;
  bool drawn = false;
};

// Whether the mouse is over the spot of a spot-difference answer.
class CSpotDifferenceTracker : public CRectTracker {
public:
  CSpotDifferenceTracker(POINT originA, RECT spotA, POINT press) : origin(originA), spot(spotA) {
    m_sizeMin = CSize(0, 0);
    const POINT p = {press.x + origin.x, press.y + origin.y};
    inside = ::PtInRect(&spot, p) != FALSE;
  }
  void OnChangedRect(const CRect&) override {
    const POINT p = {m_rect.right + origin.x, m_rect.bottom + origin.y};
    inside = ::PtInRect(&spot, p) != FALSE;
  }
  void DrawTrackerRect(LPCRECT, CWnd*, CDC*, CWnd*) override {}

  POINT origin;
  RECT spot;
  bool inside;
};

}  // namespace

int CLayerWidget::TrackLineAnswer(TestObject* object, POINT press) {
  if (!book || !model || !tests || !host || !host->m_hWnd) return 0;
  const int page = model->GetWidgetPage(object->fieldIndex, object->widgetIndex);
  std::vector<RECT> dests;
  for (const auto& d : object->dests) dests.push_back(Normalized(book->PageToViewRect(page, d.data())));
  CrosshairCursor cursor;
  CPairLineTracker tracker(host, Origin(), WidgetViewRect(book, model, object), dests);
  tracker.TrackRubberBand(host, CPoint(press.x, press.y), TRUE);
  // The last line drawn goes, whatever ended the tracking.
  if (tracker.drawn) tracker.DrawLine();
  if (!tracker.moved) return 1;
  auto hold = tests->Hold();
  object->selectedLine = tracker.hitIndex;
  if (tracker.hitIndex >= 0)
    model->SetSelectedIndices(object->fieldIndex, &tracker.hitIndex, 1, -1);
  else
    model->SetSelectedIndices(object->fieldIndex, nullptr, 0, -1);
  tests->InvalidateWidget(object);
  RECT bounds = tracker.bounds;
  const POINT origin = Origin();
  ::OffsetRect(&bounds, -origin.x, -origin.y);
  ::InflateRect(&bounds, 2, 2);
  ::InvalidateRect(host->m_hWnd, &bounds, TRUE);
  return 2;
}

int CLayerWidget::TrackSpotAnswer(TestObject* object, POINT press) {
  if (!book || !model || !tests || !host || !host->m_hWnd) return 0;
  if (object->isQuestion || object->markState > 0) return 1;
  CrosshairCursor cursor;
  CSpotDifferenceTracker tracker(Origin(), WidgetViewRect(book, model, object), press);
  tracker.TrackRubberBand(host, CPoint(press.x, press.y), TRUE);
  if (!tracker.inside) return 1;
  auto hold = tests->Hold();
  TestChecker& checker = tests->Checker();
  object->markState = 1;
  // Every widget of the answer's field (the spot on both pictures) is found.
  const int field = object->fieldIndex;
  for (int w = 0; w < model->GetWidgetCount(field); ++w) {
    model->SetButtonState(field, w, 1);
    const int num = model->GetWidgetRef(field, w);
    TestObject* other = num > 0 && num != object->widgetObjNum ? checker.Find(num) : nullptr;
    if (!other) continue;
    other->markState = 1;
    tests->InvalidateWidget(other);
  }
  // The question: the field named like this one with every ".A" made ".Q".
  std::wstring name = object->name;
  for (size_t at = name.find(L".A"); at != std::wstring::npos; at = name.find(L".A", at + 2))
    name[at + 1] = L'Q';
  const int question = model->FindFieldByName(name.c_str());
  if (question >= 0) {
    model->SetButtonState(question, 0, 1);
    if (TestObject* q = checker.Find(model->GetWidgetRef(question, 0))) {
      q->markState = 1;
      tests->InvalidateWidget(q);
    }
  }
  tests->InvalidateWidget(object);
  return 2;
}

int CLayerWidget::ClickColoring(TestObject* object, POINT press) {
  if (!book || !model || !bookView) return 0;
  const POINT origin = Origin();
  const POINT p = {press.x + origin.x, press.y + origin.y};
  // The palettes: the fields named like the region with every ".A" made ".COLOR" and ".WIDTH".
  auto palette = [&](const wchar_t* suffix) {
    std::wstring name = object->name;
    for (size_t at = name.find(L".A"); at != std::wstring::npos; at = name.find(L".A", at + 1)) {
      name.replace(at, 2, suffix);
      at += wcslen(suffix) - 1;
    }
    return model->FindFieldByName(name.c_str());
  };
  const int palettes[2] = {palette(L".COLOR"), palette(L".WIDTH")};
  const RECT region = WidgetViewRect(book, model, object);
  if (::PtInRect(&region, p)) {
    bookView->Send(kWidgetColoring, object->widgetObjNum);
    for (int field : palettes)
      if (field >= 0) bookView->Send(kWidgetColoring, model->GetWidgetRef(field, 0));
    return 1;
  }
  for (int field : palettes) {
    for (int w = 0; field >= 0 && w < model->GetWidgetCount(field); ++w) {
      PdfAnnot* widget = model->GetWidget(field, w);
      const int page = model->GetWidgetPage(field, w);
      if (!widget || page < 1) continue;
      const double rect[4] = {widget->xMin, widget->yMin, widget->xMax, widget->yMax};
      const RECT r = Normalized(book->PageToViewRect(page, rect));
      if (!::PtInRect(&r, p)) continue;
      // A button already on is not switched again, but it is announced all the same.
      if (model->IsWidgetOn(field, w) <= 0) model->SetButtonState(field, w, 1);
      bookView->Send(kWidgetColoring, model->GetWidgetRef(field, w));
      return 1;
    }
  }
  return 0;
}
