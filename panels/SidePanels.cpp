#include "panels/SidePanels.h"

#include "book/CPDFBookView.h"
#include "panels/AnnotationPanel.h"
#include "panels/CBookmarkView.h"
#include "panels/CEmbeddedFileViewEx.h"
#include "panels/CLayersView.h"
#include "panels/COutlineView.h"
#include "panels/CPageThumbnailView.h"
#include "panels/CThumbnailListCtrl.h"
#include "panels/CSearchView.h"
#include "panels/PanelsResource.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CWinApp.h"

namespace {

// A floating panel without a saved placement starts beside the frame's right edge, below its bars.
void PlaceBesideFrame(CWnd* frame, CWnd* view) {
  CRect frameRect, panelRect;
  frame->GetWindowRect(&frameRect);
  view->GetWindowRect(&panelRect);
  view->SetWindowPos(nullptr, frameRect.right - panelRect.Width() - 24, frameRect.top + 96, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The outline panel floats beside the frame, its placement kept between sessions.
class OutlinePanel : public HostedPanel {
public:
  explicit OutlinePanel(CWnd* frame) : view(new COutlineView(frame)) {
    view->m_bSavePlacement = 1;
    if (!view->Create(IDD_OUTLINE_VIEW_READER, frame)) return;
    created = true;
    CWinApp* app = AfxGetApp();
    if (frame && frame->GetSafeHwnd() && app &&
        app->GetProfileString(L"TavroReader-resizable-dialog-positions", L"COutlineView-Saved-Position")
            .IsEmpty()) {
      PlaceBesideFrame(frame, view);
    }
  }
  ~OutlinePanel() override {
    if (created && view->GetSafeHwnd()) view->DestroyWindow();
    delete view;
  }
  CWnd* Window() override { return created ? view : nullptr; }
  void Bind(CPDFBook* book) override {
    if (created) view->SetBook(book);
  }
  void OnBookNotify(WPARAM, LPARAM) override {}

private:
  COutlineView* view;
  bool created = false;
};

// The bookmark panel floats beside the frame's right edge; it hears the book's code 7.
class BookmarkPanel : public HostedPanel {
public:
  explicit BookmarkPanel(CWnd* frame) : view(new CBookmarkView(frame)) {
    if (!view->Create(IDD_BOOKMARK_VIEW, frame)) return;
    created = true;
    if (frame && frame->GetSafeHwnd()) {
      PlaceBesideFrame(frame, view);
    }
  }
  ~BookmarkPanel() override {
    if (created && view->GetSafeHwnd()) view->DestroyWindow();
    delete view;
  }
  CWnd* Window() override { return created ? view : nullptr; }
  void Bind(CPDFBook* book) override {
    if (!created) return;
    view->SetBook(book);
    view->RefreshList();
  }
  void OnBookNotify(WPARAM code, LPARAM value) override {
    if (created && view->GetSafeHwnd()) view->SendMessage(kBookNotifyMessage, code, value);
  }

private:
  CBookmarkView* view;
  bool created = false;
};

// The attachments panel floats beside the frame, its placement kept between sessions; it hears
// the book's code 50.
class AttachmentsPanel : public HostedPanel {
public:
  explicit AttachmentsPanel(CWnd* frame) : view(new CEmbeddedFileViewEx(frame)) {
    view->m_bSavePlacement = 1;
    if (!view->Create(IDD_ATTACHMENT_VIEW_READER, frame)) return;
    created = true;
    CWinApp* app = AfxGetApp();
    if (frame && frame->GetSafeHwnd() && app &&
        app->GetProfileString(L"TavroReader-resizable-dialog-positions",
                              L"CEmbeddedFileViewEx-Saved-Position")
            .IsEmpty()) {
      PlaceBesideFrame(frame, view);
    }
  }
  ~AttachmentsPanel() override {
    if (created && view->GetSafeHwnd()) view->DestroyWindow();
    delete view;
  }
  CWnd* Window() override { return created ? view : nullptr; }
  void Bind(CPDFBook* book) override {
    if (!created) return;
    view->SetBook(book);
    view->Reload();
  }
  void OnBookNotify(WPARAM code, LPARAM value) override {
    if (created && view->GetSafeHwnd()) view->SendMessage(kBookNotifyMessage, code, value);
  }

private:
  CEmbeddedFileViewEx* view;
  bool created = false;
};

// The search panel floats beside the frame; it takes a pending search (the start switch's text
// and page) once it has an open book.
class SearchPanel : public HostedPanel {
public:
  explicit SearchPanel(CWnd* frame) : view(new CSearchView(frame, IDD_SEARCH_VIEW_READER)) {
    if (!view->Create(IDD_SEARCH_VIEW_READER, frame)) return;
    created = true;
    if (frame && frame->GetSafeHwnd()) PlaceBesideFrame(frame, view);
  }
  ~SearchPanel() override {
    if (created && view->GetSafeHwnd()) view->DestroyWindow();
    delete view;
  }
  CWnd* Window() override { return created ? view : nullptr; }
  void Bind(CPDFBook* book) override {
    if (created) view->SetBook(book);
  }
  void OnBookNotify(WPARAM, LPARAM) override {}
  CSearchView* View() { return created ? view : nullptr; }

private:
  CSearchView* view;
  bool created = false;
};

// The thumbnails panel floats against the frame's right edge, its top at the frame's middle,
// unless its saved placement puts it somewhere; it hears the strip's codes.
class ThumbnailsPanel : public HostedPanel {
public:
  explicit ThumbnailsPanel(CWnd* frame) : view(new CPageThumbnailView(frame)) {
    view->m_bSavePlacement = 1;
    if (!view->Create(IDD_PAGE_THUMB_VIEW_READER, frame)) return;
    created = true;
    CRect placed;
    view->GetWindowRect(&placed);
    CWinApp* app = AfxGetApp();
    const bool saved = app && !app->GetProfileString(L"TavroReader-resizable-dialog-positions",
                                                     L"CPageThumbnailView-Saved-Position")
                                   .IsEmpty();
    if (saved && placed.Width() > 10 && placed.Height() > 10) {
      view->ShowWindow(SW_HIDE);
    } else if (frame && frame->GetSafeHwnd()) {
      CRect frameRect;
      frame->GetWindowRect(&frameRect);
      view->SetWindowPos(nullptr, frameRect.right - placed.Width(), frameRect.top + frameRect.Height() / 2, 0,
                         0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    }
  }
  ~ThumbnailsPanel() override {
    if (created && view->GetSafeHwnd()) view->DestroyWindow();
    delete view;
  }
  CWnd* Window() override { return created ? view : nullptr; }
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

private:
  CPageThumbnailView* view;
  bool created = false;
};

// The layers panel floats beside the frame, its placement kept between sessions; it hears the
// book's code 51 (layer states a document action changed).
class LayersPanel : public HostedPanel {
public:
  explicit LayersPanel(CWnd* frame) : view(new CLayersView(frame)) {
    view->m_bSavePlacement = 1;
    if (!view->Create(IDD_LAYERS_VIEW_READER, frame)) return;
    created = true;
    CWinApp* app = AfxGetApp();
    if (frame && frame->GetSafeHwnd() && app &&
        app->GetProfileString(L"TavroReader-resizable-dialog-positions", L"CLayersView-Saved-Position")
            .IsEmpty()) {
      PlaceBesideFrame(frame, view);
    }
  }
  ~LayersPanel() override {
    if (created && view->GetSafeHwnd()) view->DestroyWindow();
    delete view;
  }
  CWnd* Window() override { return created ? view : nullptr; }
  void Bind(CPDFBook* book) override {
    if (created) view->SetBook(book);
  }
  void OnBookNotify(WPARAM code, LPARAM value) override {
    if (created && view->GetSafeHwnd()) view->SendMessage(kBookNotifyMessage, code, value);
  }

private:
  CLayersView* view;
  bool created = false;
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
