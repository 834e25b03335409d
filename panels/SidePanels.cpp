#include "panels/SidePanels.h"

#include "book/CPDFBookView.h"
#include "panels/AnnotationPanel.h"
#include "panels/CBookmarkView.h"
#include "panels/CEmbeddedFileViewEx.h"
#include "panels/CLayersView.h"
#include "panels/COutlineView.h"
#include "panels/CPageThumbnailView.h"
#include "panels/CThumbnailListCtrl.h"
#include "panels/FloatingPanel.h"
#include "panels/CSearchView.h"
#include "panels/PanelsResource.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CWinApp.h"

void PlaceBesideFrame(CWnd* frame, CWnd* view) {
  CRect frameRect, panelRect;
  frame->GetWindowRect(&frameRect);
  view->GetWindowRect(&panelRect);
  view->SetWindowPos(nullptr, frameRect.right - panelRect.Width() - 24, frameRect.top + 96, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool PanelPlacementSaved(LPCWSTR key) {
  CWinApp* app = AfxGetApp();
  return app && !app->GetProfileString(L"TavroReader-resizable-dialog-positions", key).IsEmpty();
}

namespace {

// The outline panel floats beside the frame, its placement kept between sessions.
class OutlinePanel : public FloatingPanel<COutlineView> {
public:
  explicit OutlinePanel(CWnd* frame) : FloatingPanel(new COutlineView(frame)) {
    Make(IDD_OUTLINE_VIEW_READER, frame, L"COutlineView-Saved-Position");
  }
  void Bind(CPDFBook* book) override {
    if (created) view->SetBook(book);
  }
  void OnBookNotify(WPARAM, LPARAM) override {}
};

// The bookmark panel floats beside the frame's right edge; it hears the book's code 7.
class BookmarkPanel : public FloatingPanel<CBookmarkView> {
public:
  explicit BookmarkPanel(CWnd* frame) : FloatingPanel(new CBookmarkView(frame)) {
    Make(IDD_BOOKMARK_VIEW, frame, nullptr);
  }
  void Bind(CPDFBook* book) override {
    if (!created) return;
    view->SetBook(book);
    view->RefreshList();
  }
  void OnBookNotify(WPARAM code, LPARAM value) override {
    if (created && view->GetSafeHwnd()) view->SendMessage(kBookNotifyMessage, code, value);
  }
};

// The attachments panel floats beside the frame, its placement kept between sessions; it hears
// the book's code 50.
class AttachmentsPanel : public FloatingPanel<CEmbeddedFileViewEx> {
public:
  explicit AttachmentsPanel(CWnd* frame) : FloatingPanel(new CEmbeddedFileViewEx(frame)) {
    Make(IDD_ATTACHMENT_VIEW_READER, frame, L"CEmbeddedFileViewEx-Saved-Position");
  }
  void Bind(CPDFBook* book) override {
    if (!created) return;
    view->SetBook(book);
    view->Reload();
  }
  void OnBookNotify(WPARAM code, LPARAM value) override {
    if (created && view->GetSafeHwnd()) view->SendMessage(kBookNotifyMessage, code, value);
  }
};

// The search panel floats beside the frame; it takes a pending search (the start switch's text
// and page) once it has an open book.
class SearchPanel : public FloatingPanel<CSearchView> {
public:
  explicit SearchPanel(CWnd* frame) : FloatingPanel(new CSearchView(frame, IDD_SEARCH_VIEW_READER)) {
    Make(IDD_SEARCH_VIEW_READER, frame, nullptr);
  }
  void Bind(CPDFBook* book) override {
    if (created) view->SetBook(book);
  }
  void OnBookNotify(WPARAM, LPARAM) override {}
  CSearchView* View() { return created ? view : nullptr; }
};

// The thumbnails panel floats against the frame's right edge, its top at the frame's middle,
// unless its saved placement puts it somewhere; it hears the strip's codes.
class ThumbnailsPanel : public FloatingPanel<CPageThumbnailView> {
public:
  explicit ThumbnailsPanel(CWnd* frame) : FloatingPanel(new CPageThumbnailView(frame)) {
    view->m_bSavePlacement = 1;
    if (!view->Create(IDD_PAGE_THUMB_VIEW_READER, frame)) return;
    created = true;
    CRect placed;
    view->GetWindowRect(&placed);
    const bool saved = PanelPlacementSaved(L"CPageThumbnailView-Saved-Position");
    if (saved && placed.Width() > 10 && placed.Height() > 10) {
      view->ShowWindow(SW_HIDE);
    } else if (frame && frame->GetSafeHwnd()) {
      CRect frameRect;
      frame->GetWindowRect(&frameRect);
      view->SetWindowPos(nullptr, frameRect.right - placed.Width(), frameRect.top + frameRect.Height() / 2, 0,
                         0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    }
  }
  void Bind(CPDFBook* book) override {
    if (!created) return;
    view->SetBook(book);
    view->Reload();
  }
  void OnBookNotify(WPARAM code, LPARAM value) override {
    CThumbnailListCtrl* strip = created ? view->GetStrip() : nullptr;
    if (!strip || !strip->GetSafeHwnd()) return;
    switch (code) {
      case kBookShowPage:
      case kBookPageChanged:
      case kBookSelectionChanged:
        strip->UpdateCurrentPage();
        break;
      case kBookThumbnailReady:
        if (value > 0) strip->UpdateThumbnails(int(value));
        break;
      case kBookPageWindowShown:
        strip->UpdateThumbnails(-1);
        break;
      default:
        break;
    }
  }
  CPageThumbnailView* View() { return created ? view : nullptr; }
};

// The layers panel floats beside the frame, its placement kept between sessions; it hears the
// book's code 51 (layer states a document action changed).
class LayersPanel : public FloatingPanel<CLayersView> {
public:
  explicit LayersPanel(CWnd* frame) : FloatingPanel(new CLayersView(frame)) {
    Make(IDD_LAYERS_VIEW_READER, frame, L"CLayersView-Saved-Position");
  }
  void Bind(CPDFBook* book) override {
    if (created) view->SetBook(book);
  }
  void OnBookNotify(WPARAM code, LPARAM value) override {
    if (created && view->GetSafeHwnd()) view->SendMessage(kBookNotifyMessage, code, value);
  }
};

}  // namespace

CPageThumbnailView* ThumbnailViewOf(HostedPanel* panel) {
  auto* thumbnails = dynamic_cast<ThumbnailsPanel*>(panel);
  return thumbnails ? thumbnails->View() : nullptr;
}

CSearchView* SearchViewOf(HostedPanel* panel) {
  auto* search = dynamic_cast<SearchPanel*>(panel);
  return search ? search->View() : nullptr;
}

HostedPanel* MakeSidePanel(kv::panels::PanelKind kind, CWnd* frame) {
  switch (kind) {
    case kv::panels::kPanelOutline:
      return new OutlinePanel(frame);
    case kv::panels::kPanelBookmarks:
      return new BookmarkPanel(frame);
    case kv::panels::kPanelAttachments:
      return new AttachmentsPanel(frame);
    case kv::panels::kPanelLayers:
      return new LayersPanel(frame);
    case kv::panels::kPanelSearch:
      return new SearchPanel(frame);
    case kv::panels::kPanelThumbnails:
      return new ThumbnailsPanel(frame);
    case kv::panels::kPanelAnnotations:
      return MakeAnnotationPanel(frame);
    default:
      return nullptr;
  }
}
