// The annotation layer over a real book (windows build, under Wine): a page with a rectangle, an
// ellipse, a line, an ink, highlights, a locked annotation, a free text, a file attachment and
// two annotations with toggle-layer and drag-and-drop records, loaded by the book's own manager
// and editor. Gestures are posted to the host as the mouse would send them and the press is
// handed to the layer, whose trackers read them in their loops.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstdlib>
#include <string>
#include <vector>

#include "annotations/AnnotFolders.h"
#include "annotations/CTavroAnnotManager.h"
#include "annotations/CTavroAnnotation.h"
#include "annotations/CTavroLineAnnot.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "annotations/editor/tests/AnnotEditorTestSupport.h"
#include "annotations/tests/AnnotManagerTestSupport.h"
#include "book/BookInternals.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "book/tests/BookTestHost.h"
#include "engine/core/base/RefCountLock.h"
#include "layers/CToolBase.h"
#include "layers/CLayerBookmark.h"
#include "layers/rules/AnnotEditRules.h"
#include "layers/tools/CToolAnnotShapes.h"
#include "layers/annotation/CLayerAnnotation.h"
#include "layers/textbox/TB_Edit.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/window/CWnd.h"
#include "services/settings/ViewerPreferences.h"
#include "shell/AppGlobals.h"
#include "talk/CTalkClient.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TestTempDir.h"

namespace {

class CAnnotLayerTestApp : public CWinApp {
public:
  CAnnotLayerTestApp() : CWinApp(L"Kaviro Annotation Layer Tests") {}
};

// One notice the host received; the texts of the codes that carry a CString are copied when
// they arrive (the sender's string lives only for the call).
struct Notice {
  WPARAM code;
  LPARAM value;
  std::wstring text;
  bool posted;
};

bool CarriesText(WPARAM code) { return code == 0xE04 || code == 0xE07 || code == 0xE09; }

// The notice being sent, as a hook on the thread's sent messages sees it before the window does:
// within one thread only such a hook tells a sent message from a posted one.
WPARAM gSentCode = 0;
LPARAM gSentValue = 0;
bool gSending = false;
LRESULT CALLBACK SeeSent(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && sent->message == kBookNotifyMessage) {
    gSentCode = sent->wParam;
    gSentValue = sent->lParam;
    gSending = true;
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

class CAnnotLayerHost : public CWnd {
public:
  bool Make(int width, int height) {
    return CreateEx(0, nullptr, L"annotation layer host", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                    nullptr) != FALSE;
  }
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    if (code == CN_COMMAND && !info) {
      commands.push_back(id);
      return TRUE;
    }
    return CWnd::OnCmdMsg(id, code, extra, info);
  }
  afx_msg LRESULT OnBookNotify(WPARAM code, LPARAM value) {
    if (code == kBookQueryScrollX || code == kBookQueryScrollY || code == kBookQueryScroll ||
        code == kBookQueryZoom)
      return 0;
    const bool sent = gSending && gSentCode == code && gSentValue == value;
    gSending = false;
    Notice n = {code, value, L"", !sent};
    if (CarriesText(code) && value) n.text = (LPCWSTR) * reinterpret_cast<const CString*>(value);
    log.push_back(n);
    return 0;
  }
  std::vector<Notice> log;
  std::vector<UINT> commands;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CAnnotLayerHost, CWnd)
ON_MESSAGE(kBookNotifyMessage, OnBookNotify)
END_MESSAGE_MAP()

void Pump() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
}

void SetKeys(bool ctrl, bool shift) {
  BYTE keys[256];
  ::GetKeyboardState(keys);
  keys[VK_CONTROL] = ctrl ? 0x80 : 0;
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  ::SetKeyboardState(keys);
}

// A talk client that hands a talk over to the caller who deletes it.
struct ForgettingTalks : FakeTalkClient {
  bool ForgetTalk(BookTalk* talk) override {
    for (size_t i = 0; i < talks.size(); ++i)
      if (talks[i].get() == talk) {
        talks[i].release();
        talks.erase(talks.begin() + (long)i);
        return true;
      }
    return false;
  }
};

struct ManagerFactory : BookManagerFactory {
  BookAnnotManager* CreateAnnotManager() override { return new CTavroAnnotManager(); }
  BookAnnotEditor* CreateAnnotEditor() override { return new CPDFAnnotEditor(); }
};

// Page 1 (300 x 300 points, shown at 96 dpi: 4 pixels for 3 points).
AnnotDocSpec LayerFixture() {
  AnnotDocSpec spec;
  spec.annots = {
      /*10*/ "/Subtype /Square /Rect [20 200 80 260] /C [0 0 1] /IC [0.8 0.9 1] /T (Ann)",
      /*11*/ "/Subtype /Circle /Rect [120 200 180 260] /C [1 0 0] /T (Ann)",
      /*12*/ "/Subtype /Line /Rect [20 100 120 160] /L [30 110 110 150] /C [0 0.5 0] /T (Ann)",
      /*13*/ "/Subtype /Ink /Rect [150 100 200 150] /InkList [[155 105 175 140 195 110]] /C [0 0 0]",
      /*14*/
      "/Subtype /Highlight /Rect [20 20 100 40] /QuadPoints [20 40 100 40 20 20 100 20] /C [1 1 0] "
      "/T (KXhighlight)",
      /*15*/ "/Subtype /Square /Rect [220 200 280 260] /F 132 /C [0 0 0] /T (Ann)",
      /*16*/ "/Subtype /Square /Rect [200 20 230 50] /F 131076 /TAVRO_TOGGLELAYER.GROUP (g) /C [0 0 0]",
      /*17*/ "/Subtype /Square /Rect [240 20 270 50] /F 262148 /TAVRO_DRAGNDROP.TYPE /Drag /C [0 0 0]",
      /*18*/
      "/Subtype /FreeText /Rect [200 100 290 140] /DA (/Helv 14 Tf 1 0 0 rg) /Contents (Hi) /C [0 0 1]",
      /*19*/ "/Subtype /FileAttachment /Rect [270 60 290 80] /FS << /F (a.txt) >>",
      /*20*/
      "/Subtype /Highlight /Rect [110 20 150 40] /QuadPoints [110 40 150 40 110 20 150 20] /C [1 1 0] "
      "/T (Other)",
      /*21*/
      "/Subtype /Highlight /Rect [160 20 190 40] /QuadPoints [160 40 190 40 160 20 190 20] /C [1 1 0] "
      "/T (KXhighlight) /F 132",
      /*22*/ "/Subtype /Text /Rect [10 270 30 290] /Contents (Note)",
      /*23*/
      "/Subtype /FreeText /IT /FreeTextTypewriter /Rect [30 60 100 80] /DA (/Helv 12 Tf 0 g) /Contents ()",
      /*24*/ "/Subtype /FreeText /Rect [120 60 180 80] /DA (/Zzqxnofont 12 Tf 0 g) /Contents (Odd)",
      /*25*/ "/Subtype /Text /Rect [40 270 60 290] /Contents (Second)",
  };
  return spec;
}

class AnnotLayerTest : public ::testing::Test {
protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    createRefCountLock();
    StartGdiplusOnce();
    saved = g_viewerPreferences;
    g_viewerPreferences.DeviceResolution = 96;
    ASSERT_TRUE(host.Make(600, 500));
    hook = ::SetWindowsHookExW(WH_CALLWNDPROC, SeeSent, nullptr, ::GetCurrentThreadId());
    path = dir.write("layer.pdf", annotDocument(LayerFixture()));
    SetBookManagerFactory(&factory);
    book = CPDFBook::Create();
    SetBookManagerFactory(nullptr);
    const std::string folderPath = dir.path();
    std::wstring wide(path.begin(), path.end()), folder(folderPath.begin(), folderPath.end());
    ASSERT_EQ(book->pdf->Open(wide.c_str(), nullptr, folder.c_str(), 0), 1);
    book->pageCount = book->pdf->GetPageCount();
    Internals(book).view->host = host.m_hWnd;
    Internals(book).viewMode = 1;
    book->SetZoom(100);
    book->GoToPage(1, false);
    book->InitWriter(false);
    manager = dynamic_cast<CTavroAnnotManager*>(book->annotManager);
    editor = dynamic_cast<CPDFAnnotEditor*>(book->annotEditor);
    ASSERT_TRUE(manager && editor);
    manager->LoadPageAnnots(editor, 1);
    ASSERT_TRUE(manager->FindAnnot(10) && manager->FindAnnot(12) && manager->FindAnnot(18));
    // In the player the loader gives these their records; the book's mode leaves them plain.
    manager->FindAnnot(16)->toggleLayer = std::make_unique<ToggleLayerInfo>();
    manager->FindAnnot(17)->dragDrop = std::make_unique<DragDropInfo>();
    book->GetBookView()->lastToolCommand = kToolHand;
    layer = new CLayerAnnotation(book, &host);
    Pump();
    host.log.clear();
  }
  void TearDown() override {
    SetKeys(false, false);
    delete layer;
    if (book) {
      book->WaitRenderIdle();
      Internals(book).view->host = nullptr;
      Internals(book).talkClient = nullptr;
      delete book;
    }
    if (host.m_hWnd) host.DestroyWindow();
    if (hook) ::UnhookWindowsHookEx(hook);
    g_viewerPreferences = saved;
  }

  CTavroAnnotation* A(int id) { return manager->FindAnnot(id); }
  RECT ClientRect(int id) {
    RECT r = book->PageToViewRect(1, A(id)->box);
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
  }
  POINT OnPage(double x, double y) { return book->PageToViewPoint(1, (float)x, (float)y); }
  // A point of an annotation's body that is none of its handles: on a rectangle's left edge a
  // quarter down, on an ellipse's outline up and left, on the fixture's line and ink stroke.
  POINT Body(int id) {
    CTavroAnnotation* a = A(id);
    const RECT r = ClientRect(id);
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    switch (a->type) {
      case kAnnotTypeRectangle:
        return POINT{r.left + 1, r.top + (r.bottom - r.top) / 4};
      case kAnnotTypeEllipse:
        return POINT{cx - (int)((r.right - r.left) / 2 * 0.7071),
                     cy - (int)((r.bottom - r.top) / 2 * 0.7071)};
      case kAnnotTypeInk:
        return OnPage(175, 140);
      default:
        return POINT{cx, cy};
    }
  }
  // One gesture: the moves and the release are queued, then the layer gets the press.
  BOOL Press(POINT at, const std::vector<POINT>& moves = {}, bool ctrl = false, bool shift = false,
             bool escape = false) {
    for (const POINT& p : moves) host.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    if (escape) host.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    const POINT up = moves.empty() ? at : moves.back();
    host.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
    SetKeys(ctrl, shift);
    const BOOL taken = layer->OnLButtonDown(MK_LBUTTON, at);
    SetKeys(false, false);
    Pump();
    return taken;
  }
  std::vector<Notice> Codes(WPARAM code) {
    std::vector<Notice> found;
    for (const Notice& n : host.log)
      if (n.code == code) found.push_back(n);
    return found;
  }
  // The PDF annotation's rectangle as the editor reads it now.
  bool PdfRect(int id, double* r) {
    if (editor->LockPage(1) == -1) return false;
    const int index = editor->FindAnnotByRef(id);
    const bool found = index >= 0 && editor->GetAnnotRect(index, &r[0], &r[1], &r[2], &r[3], false);
    editor->UnlockPage();
    return found;
  }

  CAnnotLayerTestApp app;
  CAnnotLayerHost host;
  HHOOK hook = nullptr;
  TestTempDir dir;
  std::string path;
  kv::settings::ViewerPreferenceRecord saved;
  ManagerFactory factory;
  CPDFBook* book = nullptr;
  CTavroAnnotManager* manager = nullptr;
  CPDFAnnotEditor* editor = nullptr;
  CLayerAnnotation* layer = nullptr;
};

TEST_F(AnnotLayerTest, CtrlPressTogglesAndOnlyAnAddedAnnotationIsPosted) {
  EXPECT_TRUE(Press(Body(10)));
  EXPECT_TRUE(Press(Body(11), {}, true));
  EXPECT_EQ(layer->GetSelectedCount(), 2);
  EXPECT_TRUE(Press(Body(10), {}, true));
  EXPECT_EQ(layer->GetSelectedCount(), 1);
  EXPECT_EQ(layer->GetFirstSelected(), A(11));
  const std::vector<Notice> added = Codes(kBookAnnotsChanged);
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added[0].value, 0x5000000A);
  EXPECT_EQ(added[1].value, 0x5000000B);
  EXPECT_TRUE(added[0].posted && added[1].posted);
  // Without Ctrl a selected annotation stays as it is and another replaces the selection.
  host.log.clear();
  EXPECT_TRUE(Press(Body(11)));
  EXPECT_TRUE(Codes(kBookAnnotsChanged).empty());
  EXPECT_TRUE(Press(Body(12)));
  EXPECT_EQ(layer->GetSelectedCount(), 1);
  EXPECT_EQ(layer->GetFirstSelected(), A(12));
}

TEST_F(AnnotLayerTest, APressBesideEveryAnnotationClearsTheSelectionOnce) {
  const POINT empty = {(ClientRect(10).left + ClientRect(10).right) / 2, ClientRect(10).bottom + 30};
  EXPECT_FALSE(Press(empty));
  EXPECT_TRUE(Codes(0xE09).empty()) << "nothing selected: not taken, nothing sent";
  ASSERT_TRUE(Press(Body(10)));
  host.log.clear();
  EXPECT_FALSE(Press(empty));
  EXPECT_EQ(layer->GetSelectedCount(), 0);
  const std::vector<Notice> cleared = Codes(0xE09);
  ASSERT_EQ(cleared.size(), 1u);
  EXPECT_EQ(cleared[0].text, L"");
  EXPECT_FALSE(cleared[0].posted);
}

TEST_F(AnnotLayerTest, HighlightCommandsNeedUnlockedHighlightsByTheirAuthor) {
  EXPECT_FALSE(layer->CanEdit(kLayerEditSelection)) << "empty selection";
  ASSERT_TRUE(Press(Body(14)));
  EXPECT_TRUE(layer->CanEdit(kLayerEditSelection));
  EXPECT_FALSE(layer->CanEdit(kLayerEditCopy));
  ASSERT_TRUE(Press(Body(20), {}, true));
  EXPECT_FALSE(layer->CanEdit(kLayerEditSelection)) << "another author";
  layer->Deselect();
  ASSERT_TRUE(Press(Body(14)));
  ASSERT_TRUE(Press(Body(21), {}, true));
  EXPECT_EQ(layer->GetSelectedCount(), 2);
  EXPECT_FALSE(layer->CanEdit(kLayerEditSelection)) << "locked";
  layer->Deselect();
  ASSERT_TRUE(Press(Body(14)));
  ASSERT_TRUE(Press(Body(10), {}, true));
  EXPECT_FALSE(layer->CanEdit(kLayerEditSelection)) << "another type";
}

TEST_F(AnnotLayerTest, DeletingSendsEachIdThenTheEndAndSkipsNegativeIds) {
  // A viewer annotation the manager keeps under a negative id.
  CTavroAnnotation* loose = CreateAnnotOfType(kAnnotTypeRectangle);
  ASSERT_TRUE(loose);
  loose->objNum = -5;
  loose->page = 1;
  loose->SetBBox(40, 60, 60, 80);
  ASSERT_EQ(manager->AddAnnot(loose), -5);
  ForgettingTalks talks;
  Internals(book).talkClient = &talks;
  talks.NewTalk(L"talk-of-10");
  A(10)->SetTalkId(L"talk-of-10");
  ASSERT_TRUE(Press(Body(10)));
  ASSERT_TRUE(Press(Body(11), {}, true));
  SetKeys(true, false);
  layer->SelectAnnot(loose);
  SetKeys(false, false);
  Pump();
  ASSERT_EQ(Codes(kBookAnnotsChanged).back().value, 0x50FFFFFF) << "a negative id goes as 0xFFFFFF";
  ASSERT_EQ(layer->GetSelectedCount(), 3);
  host.log.clear();
  layer->Delete();
  Pump();
  std::vector<LPARAM> sent;
  for (const Notice& n : Codes(kBookAnnotsChanged)) {
    EXPECT_FALSE(n.posted);
    sent.push_back(n.value);
  }
  std::sort(sent.begin(), sent.end() - (sent.empty() ? 0 : 1));
  EXPECT_EQ(sent, (std::vector<LPARAM>{0x2000000A, 0x2000000B, 0x20FFFFFF}));
  EXPECT_EQ(A(10), nullptr);
  EXPECT_EQ(A(11), nullptr);
  EXPECT_EQ(manager->FindAnnot(-5), loose) << "skipped";
  EXPECT_EQ(talks.FindTalk(L"talk-of-10"), nullptr);
  EXPECT_EQ(layer->GetSelectedCount(), 0);
  double r[4];
  EXPECT_FALSE(PdfRect(11, r)) << "the ellipse left its page";
  EXPECT_TRUE(PdfRect(12, r));
  EXPECT_TRUE(manager->GetModified());
  Internals(book).talkClient = nullptr;
}

TEST_F(AnnotLayerTest, PropertiesAreAnnouncedInTheirOrder) {
  struct Case {
    int id;
    std::vector<WPARAM> codes;
  };
  const Case cases[] = {
      {18, {0xE01, 0xE04, 0xE05, 0xE02, 0xE03, 0xE07, 0xE08}},
      {10, {0xE02, 0xE03, 0xE07, 0xE08}},
      {14, {0xE02, 0xE07, 0xE08}},
      {13, {0xE02, 0xE07, 0xE08}},
      {22, {0xE07, 0xE08}},
  };
  for (const Case& c : cases) {
    host.log.clear();
    // A press on a note's icon opens its note; the note's properties come with 0x60.
    if (c.id == 22)
      layer->OnViewNotify(kBookAnnotsChanged, 0x60000016);
    else
      ASSERT_TRUE(Press(Body(c.id))) << c.id;
    std::vector<WPARAM> codes;
    for (const Notice& n : host.log)
      if (n.code >= 0xE01 && n.code <= 0xE09) codes.push_back(n.code);
    EXPECT_EQ(codes, c.codes) << c.id;
    if (c.id == 18) {
      EXPECT_EQ(Codes(0xE01)[0].value, 0x0000FF);
      EXPECT_EQ(Codes(0xE04)[0].text, L"14 pt");
      EXPECT_EQ(Codes(0xE07)[0].text, L"100");
    }
    if (c.id == 10) {
      EXPECT_EQ(Codes(0xE02)[0].value, 0xFF0000);
      EXPECT_EQ(Codes(0xE08)[0].value, 1) << "it has a fill colour";
    }
  }
}

TEST_F(AnnotLayerTest, DoubleClicksPostByType) {
  struct Case {
    POINT at;
    BOOL answer;
    WPARAM code;
    LPARAM value;
  };
  const Case cases[] = {
      {Body(18), TRUE, kBookAnnotsChanged, 0x70000012},
      {Body(19), TRUE, kBookAnnotChosen, (LPARAM)0x90000013},
      {Body(10), TRUE, kBookAnnotsChanged, 0x0100000A},
      // The book's hit test never finds annotations with these records: the press is not taken.
      {Body(16), FALSE, 0, 0},
      {Body(17), FALSE, 0, 0},
  };
  for (const Case& c : cases) {
    host.log.clear();
    EXPECT_EQ(layer->OnLButtonDblClk(0, c.at), c.answer) << c.value;
    Pump();
    if (!c.code) {
      EXPECT_TRUE(host.log.empty());
      continue;
    }
    ASSERT_EQ(host.log.size(), 1u) << c.value;
    EXPECT_EQ(host.log[0].code, c.code);
    EXPECT_EQ(host.log[0].value, c.value);
    EXPECT_TRUE(host.log[0].posted);
  }
}

TEST_F(AnnotLayerTest, TooltipsAnswerTheAnnotationAndMarkIt) {
  TOOLINFOW info = {};
  info.cbSize = sizeof info;
  info.uFlags = TTF_IDISHWND | 0x10;
  const POINT at = Body(10);
  const int answer = layer->OnToolHitTest(at, &info);
  EXPECT_EQ(answer, static_cast<int>(reinterpret_cast<intptr_t>(A(10))));
  EXPECT_EQ(info.uId, reinterpret_cast<UINT_PTR>(A(10)));
  EXPECT_EQ(info.uFlags, 0x90u);
  EXPECT_EQ(info.hwnd, host.m_hWnd);
  EXPECT_EQ(info.rect.left, at.x - 50);
  EXPECT_EQ(info.rect.bottom - info.rect.top, 100);
  ASSERT_TRUE(info.lpszText);
  EXPECT_EQ(std::wstring(info.lpszText), std::wstring((LPCWSTR)A(10)->GetCaption()));
  std::free(info.lpszText);
  EXPECT_EQ(A(10)->hoverMark, 1);
  // Another annotation takes the mark over; an empty spot clears it.
  TOOLINFOW other = {};
  layer->OnToolHitTest(Body(11), &other);
  std::free(other.lpszText);
  EXPECT_EQ(A(10)->hoverMark, 0);
  EXPECT_EQ(A(11)->hoverMark, 1);
  EXPECT_EQ(layer->OnToolHitTest(POINT{at.x, ClientRect(10).bottom + 30}, nullptr), -1);
  EXPECT_EQ(A(11)->hoverMark, 0);
  EXPECT_EQ(layer->GetHovered(), nullptr);
}

TEST_F(AnnotLayerTest, CursorsOverHandlesLineEndsAndBodies) {
  ASSERT_TRUE(Press(Body(10)));
  const RECT r = ClientRect(10);
  double inner[4];
  A(10)->GetInnerRect(inner);
  RECT h = book->PageToViewRect(1, inner);
  if (h.top > h.bottom) std::swap(h.top, h.bottom);
  const int mx = (h.left + h.right) / 2, my = (h.top + h.bottom) / 2;
  const POINT handles[8] = {{h.left, h.top}, {h.right, h.top}, {h.right, h.bottom}, {h.left, h.bottom},
                            {mx, h.top},     {h.right, my},    {mx, h.bottom},      {h.left, my}};
  const int cursors[8] = {30983, 30984, 30983, 30984, 30985, 30986, 30985, 30986};
  for (int i = 0; i < 8; ++i) {
    book->ClearPageCursor();
    EXPECT_TRUE(layer->OnMouseMove(0, handles[i])) << i;
    EXPECT_EQ(book->GetPageCursor(), cursors[i]) << i;
  }
  book->ClearPageCursor();
  EXPECT_TRUE(layer->OnMouseMove(0, Body(11)));
  EXPECT_EQ(book->GetPageCursor(), 215);
  // A line's ends are its handles.
  ASSERT_TRUE(Press(Body(12)));
  auto* line = dynamic_cast<CTavroLineAnnot*>(A(12));
  ASSERT_TRUE(line);
  const POINT end = book->PageToViewPoint(1, (float)line->x2, (float)line->y2);
  book->ClearPageCursor();
  EXPECT_TRUE(layer->OnMouseMove(0, end));
  EXPECT_EQ(book->GetPageCursor(), 215);
  EXPECT_FALSE(layer->OnMouseMove(0, POINT{r.left, r.bottom + 30}));
  // A toggle-layer annotation is the toggle layer's: the book's hit test leaves it out.
  EXPECT_FALSE(layer->OnMouseMove(0, Body(16)));
}

TEST_F(AnnotLayerTest, DraggingMovesTheSelectionIntoTheDocument) {
  double before[4], after[4];
  ASSERT_TRUE(PdfRect(10, before));
  const double box0 = A(10)->box[0];
  const POINT from = Body(10);
  // A drag that never passes 4 pixels is a cancel.
  ASSERT_TRUE(Press(from, {{from.x + 3, from.y + 2}}));
  EXPECT_DOUBLE_EQ(A(10)->box[0], box0);
  EXPECT_TRUE(Codes(kBookAnnotsChanged).size() == 1u) << "only the selection";
  // Escape and the right button cancel a drag that has started.
  ASSERT_TRUE(Press(from, {{from.x + 60, from.y}}, false, false, true));
  EXPECT_DOUBLE_EQ(A(10)->box[0], box0);
  host.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.x + 60, from.y));
  host.PostMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(from.x + 60, from.y));
  host.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(from.x + 60, from.y));
  layer->OnLButtonDown(MK_LBUTTON, from);
  Pump();
  EXPECT_DOUBLE_EQ(A(10)->box[0], box0);
  host.log.clear();
  // 100 pixels to the right at 96 dpi: 75 points. The tracker reports a component below its
  // minimum size as the minimum: no vertical movement is 4 pixels down, 3 points.
  ASSERT_TRUE(Press(from, {{from.x + 50, from.y}, {from.x + 100, from.y}}));
  EXPECT_NEAR(A(10)->box[0], box0 + 75, 0.01);
  ASSERT_TRUE(PdfRect(10, after));
  EXPECT_NEAR(after[0], before[0] + 75, 0.01);
  EXPECT_NEAR(after[1], before[1] - 3, 0.01);
  const std::vector<Notice> moved = Codes(kBookAnnotsChanged);
  ASSERT_FALSE(moved.empty());
  EXPECT_EQ(moved.back().value, 0x30FFFFFF);
  EXPECT_TRUE(moved.back().posted);
  EXPECT_TRUE(manager->GetModified());
  // Far past the left edge of the page the annotation stops at x = 0.
  const POINT now = Body(10);
  ASSERT_TRUE(Press(now, {{now.x - 300, now.y}}));
  EXPECT_NEAR(std::min(A(10)->box[0], A(10)->box[2]), 0, 0.01);
  ASSERT_TRUE(PdfRect(10, after));
  EXPECT_NEAR(after[0], 0, 0.01);
}

TEST_F(AnnotLayerTest, ArrowKeysNudgeByTenOrOnePixel) {
  ASSERT_TRUE(Press(Body(11)));
  const double x0 = A(11)->box[0], y0 = A(11)->box[1];
  EXPECT_TRUE(layer->OnKeyDown(VK_RIGHT, 1, 0));
  EXPECT_NEAR(A(11)->box[0], x0 + 7.5, 0.01);
  SetKeys(false, true);
  EXPECT_TRUE(layer->OnKeyDown(VK_DOWN, 1, 0));
  SetKeys(false, false);
  EXPECT_NEAR(A(11)->box[1], y0 - 0.75, 0.01) << "down on the screen is down the page";
  EXPECT_FALSE(layer->OnKeyDown(VK_DELETE, 1, 0));
  // A locked annotation does not move.
  ASSERT_TRUE(Press(Body(15)));
  EXPECT_FALSE(layer->OnKeyDown(VK_LEFT, 1, 0));
}

TEST_F(AnnotLayerTest, HandleTwoWithShiftKeepsTheAspect) {
  ASSERT_TRUE(Press(Body(10)));
  double inner[4];
  A(10)->GetInnerRect(inner);
  const double width = inner[2] - inner[0], height = inner[3] - inner[1];
  RECT r = book->PageToViewRect(1, inner);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  const POINT corner = {r.right, r.bottom};
  host.log.clear();
  // Half the width again to the right and an eighth of the height down: the width leads.
  const int dx = (r.right - r.left) / 2, dy = (r.bottom - r.top) / 8;
  ASSERT_TRUE(Press(corner, {{corner.x + dx, corner.y + dy}}, false, true));
  double now[4];
  A(10)->GetInnerRect(now);
  EXPECT_NEAR(now[2] - now[0], width * 1.5, 1.5);
  EXPECT_NEAR(now[3] - now[1], height * 1.5, 1.5);
  EXPECT_NEAR(now[0], inner[0], 1) << "the opposite corner stays";
  EXPECT_NEAR(now[3], inner[3], 1);
  double pdf[4];
  ASSERT_TRUE(PdfRect(10, pdf));
  EXPECT_NEAR(pdf[2] - pdf[0], (inner[2] - inner[0]) * 1.5, 3);
  const std::vector<Notice> changes = Codes(kBookAnnotsChanged);
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back().value, 0x3000000A);
  // With another tool current the handle is the tool's.
  book->GetBookView()->lastToolCommand = kToolZoomIn;
  A(10)->GetInnerRect(inner);
  r = book->PageToViewRect(1, inner);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  EXPECT_FALSE(Press(POINT{r.right, r.bottom}, {{r.right + 40, r.bottom + 40}}));
  A(10)->GetInnerRect(now);
  EXPECT_DOUBLE_EQ(now[2], inner[2]);
  // A body press switches to the hand.
  EXPECT_TRUE(Press(Body(11)));
  EXPECT_EQ(host.commands, (std::vector<UINT>{kToolHand}));
}

TEST_F(AnnotLayerTest, ALineEndWithShiftSnapsAndIsWritten) {
  ASSERT_TRUE(Press(Body(12)));
  auto* line = dynamic_cast<CTavroLineAnnot*>(A(12));
  ASSERT_TRUE(line);
  const POINT start = book->PageToViewPoint(1, (float)line->x1, (float)line->y1);
  const POINT end = book->PageToViewPoint(1, (float)line->x2, (float)line->y2);
  // About 20 degrees below the horizontal from the first end: snapped to the horizontal.
  const POINT to = {start.x + 200, start.y + 70};
  host.log.clear();
  ASSERT_TRUE(Press(end, {{end.x + 5, end.y + 5}, to}, false, true));
  EXPECT_NEAR(line->x1, 30, 0.01);
  EXPECT_NEAR(line->y1, 110, 0.01);
  EXPECT_NEAR(line->y2, 110, 0.8);
  EXPECT_NEAR(line->x2, 30 + 150, 0.8);
  const std::vector<Notice> changes = Codes(kBookAnnotsChanged);
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back().value, 0x3000000C);
  // The PDF line follows: its rectangle now spans the new ends.
  double pdf[4];
  ASSERT_TRUE(PdfRect(12, pdf));
  EXPECT_GT(pdf[2], 175);
  EXPECT_LT(pdf[3] - pdf[1], 20);
}

TEST_F(AnnotLayerTest, DrawingTheSelectionTwiceRestoresTheScreen) {
  ASSERT_TRUE(Press(Body(10)));
  const RECT r = ClientRect(10);
  HDC dc = ::GetDC(host.m_hWnd);
  RECT all = {0, 0, 600, 500};
  ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  const COLORREF white = ::GetPixel(dc, r.left, r.top);
  layer->DrawSelection(dc, 0, 0, nullptr);
  int changed = 0;
  for (int y = r.top - 6; y <= r.bottom + 6; ++y)
    for (int x = r.left - 6; x <= r.right + 6; ++x) changed += ::GetPixel(dc, x, y) != white;
  EXPECT_GT(changed, 200) << "frame and handles";
  layer->DrawSelection(dc, 0, 0, nullptr);
  int left = 0;
  for (int y = r.top - 6; y <= r.bottom + 6; ++y)
    for (int x = r.left - 6; x <= r.right + 6; ++x) left += ::GetPixel(dc, x, y) != white;
  EXPECT_EQ(left, 0);
  ::ReleaseDC(host.m_hWnd, dc);
}

// Annotations deleted behind the layer's back (a panel, an import) leave no dangling entry.
TEST_F(AnnotLayerTest, AnAnnotationDeletedElsewhereLeavesTheSelection) {
  ASSERT_TRUE(Press(Body(10)));
  ASSERT_TRUE(Press(Body(11), {}, true));
  CTavroAnnotation* gone = A(10);
  manager->RemoveAnnot(10, 0);
  delete gone;
  EXPECT_EQ(layer->GetSelectedCount(), 1);
  EXPECT_EQ(layer->GetFirstSelected(), A(11));
  HDC dc = ::GetDC(host.m_hWnd);
  layer->DrawSelection(dc, 0, 0, nullptr);
  ::ReleaseDC(host.m_hWnd, dc);
  host.log.clear();
  layer->Delete();
  Pump();
  std::vector<LPARAM> sent;
  for (const Notice& n : Codes(kBookAnnotsChanged)) sent.push_back(n.value);
  EXPECT_EQ(sent, (std::vector<LPARAM>{0x2000000B, 0x20FFFFFF}));
}

// With "AutoSaveAnnotation" on, the notice of a move saves the local document in place; a
// read-only file is not written and the book stays modified. A page value is the layer's.
TEST_F(AnnotLayerTest, TheAutomaticSaveWritesAMoveInPlaceUnlessTheFileIsReadOnly) {
  struct Setting {
    int kept = gAutoSaveAnnotation;
    ~Setting() { gAutoSaveAnnotation = kept; }
  } setting;
  const std::wstring file(path.begin(), path.end());
  auto size = [&] {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return ::GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data) ? long(data.nFileSizeLow) : -1L;
  };
  const long original = size();
  gAutoSaveAnnotation = 0;
  const POINT from = Body(10);
  ASSERT_TRUE(Press(from, {{from.x + 50, from.y}, {from.x + 100, from.y}}));
  EXPECT_EQ(layer->OnViewNotify(kBookAnnotsChanged, 0x30FFFFFF), 0);
  EXPECT_TRUE(book->IsModified()) << "the manager's change marks the document";
  EXPECT_EQ(size(), original) << "nothing saved with the setting off";

  gAutoSaveAnnotation = 1;
  EXPECT_EQ(layer->OnViewNotify(kBookAnnotsChanged, 0x30FFFFFF), 0);
  EXPECT_FALSE(book->IsModified());
  EXPECT_FALSE(manager->GetModified());
  const long saved = size();
  EXPECT_GT(saved, original) << "an incremental update appended";
  {
    EditorSession reread(path);
    ASSERT_GE(reread.editor.LockPage(1), 0);
    double r[4];
    ASSERT_TRUE(
        reread.editor.GetAnnotRect(reread.editor.FindAnnotByRef(10), &r[0], &r[1], &r[2], &r[3], false));
    EXPECT_NEAR(r[0], 20 + 75, 1);
    reread.editor.UnlockPage();
  }

  ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  const POINT again = Body(10);
  ASSERT_TRUE(Press(again, {{again.x + 20, again.y}, {again.x + 40, again.y}}));
  EXPECT_EQ(layer->OnViewNotify(kBookAnnotsChanged, 0x30FFFFFF), 0);
  EXPECT_TRUE(book->IsModified());
  EXPECT_TRUE(manager->GetModified());
  EXPECT_EQ(size(), saved);
  EXPECT_EQ(layer->OnViewNotify(kBookAnnotsChanged, 5), 1) << "a page value";
  ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// What the edits leave in a saved copy, checked again by qpdf after the program (ctest).
TEST_F(AnnotLayerTest, ASavedCopyHoldsTheEdits) {
  const POINT from = Body(10);
  ASSERT_TRUE(Press(from, {{from.x + 40, from.y}, {from.x + 80, from.y}}));
  ASSERT_TRUE(Press(Body(11)));
  layer->Delete();
  Pump();
  const std::string copy = "annotation-layer-copy.pdf";
  ASSERT_EQ(book->SaveCopyAs(L"annotation-layer-copy.pdf"), 1);
  EditorSession saved(copy);
  ASSERT_GE(saved.editor.LockPage(1), 0);
  EXPECT_EQ(saved.editor.FindAnnotByRef(11), -1);
  const int index = saved.editor.FindAnnotByRef(10);
  ASSERT_GE(index, 0);
  double r[4];
  ASSERT_TRUE(saved.editor.GetAnnotRect(index, &r[0], &r[1], &r[2], &r[3], false));
  EXPECT_NEAR(r[0], 20 + 60, 1);
  EXPECT_NEAR(r[2], 80 + 60, 1);
  saved.editor.UnlockPage();
}

// --- code 11 by kind, the setters, notes and files ---

// Code 11: 0x70 edits a free text in place (answer 1) and only ends note editing on another
// kind; a commit of the unchanged text posts nothing, a changed one writes the PDF's /Contents
// and posts 0x30000000 + id; 0x80 drops an annotation from the selection.
TEST_F(AnnotLayerTest, KindSeventyEditsAFreeTextInPlaceAndCommitsOnlyAChange) {
  EXPECT_EQ(layer->OnViewNotify(kBookAnnotsChanged, 0x7000000B), 0) << "a circle";
  EXPECT_EQ(layer->GetActiveEditor(), nullptr);
  ASSERT_TRUE(Press(Body(18)));
  host.log.clear();
  ASSERT_EQ(layer->OnViewNotify(kBookAnnotsChanged, 0x70000012), 1);
  TB_Edit* edit = layer->GetActiveEditor();
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(::IsWindowVisible(edit->m_hWnd));
  // The editor's hidden mark, read by setting it to what it is believed to be (no change then).
  auto markIs = [&](bool hidden) {
    editor->LockPage(1);
    const bool same = editor->SetAnnotHidden(editor->FindAnnotByRef(18), hidden) == 0;
    editor->UnlockPage();
    return same;
  };
  EXPECT_TRUE(markIs(true)) << "the PDF annotation is hidden while the editor shows its text";
  EXPECT_EQ(edit->GetText(), u"Hi");
  layer->OnViewNotify(kBookInstallTool, 0);
  Pump();
  EXPECT_TRUE(Codes(kBookAnnotsChanged).empty()) << "an unchanged commit posts nothing";
  EXPECT_NE(layer->GetActiveEditor(), nullptr) << "32 leaves the editor up";
  edit->SetText(u"Hello there");
  layer->OnViewNotify(213, 0);
  Pump();
  EXPECT_EQ(layer->GetActiveEditor(), nullptr);
  EXPECT_TRUE(markIs(false));
  const auto changed = Codes(kBookAnnotsChanged);
  ASSERT_FALSE(changed.empty());
  EXPECT_EQ(changed[0].value, 0x30000012);
  EXPECT_EQ(A(18)->contents, L"Hello there");
  editor->LockPage(1);
  ByteString* text = editor->GetAnnotString(editor->FindAnnotByRef(18), "Contents");
  editor->UnlockPage();
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->data, "Hello there");
  delete text;
  EXPECT_TRUE(book->IsModified());

  ASSERT_TRUE(Press(Body(10)));
  ASSERT_TRUE(Press(Body(11), {}, true));
  EXPECT_EQ(layer->OnViewNotify(kBookAnnotsChanged, (LPARAM)0x8000000AU), 0);
  EXPECT_EQ(layer->GetSelectedCount(), 1);
  EXPECT_EQ(layer->GetFirstSelected(), A(11));
}

// 0x60 selects a shown annotation, sends 16 with its box and announces its properties; one the
// author filter hides is not selected.
TEST_F(AnnotLayerTest, KindSixtySelectsAndShowsUnlessTheFilterHidesIt) {
  EXPECT_EQ(layer->OnViewNotify(kBookAnnotsChanged, 0x6000000A), 0);
  Pump();
  EXPECT_EQ(layer->GetFirstSelected(), A(10));
  const auto shown = Codes(kBookScrollToRect);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_FALSE(shown[0].posted);
  EXPECT_FALSE(Codes(kv::layers::kPropColor).empty()) << "its properties announced";
  manager->SetShowAllAuthors(0);
  manager->ShowAuthor(L"Nobody");
  host.log.clear();
  EXPECT_EQ(layer->OnViewNotify(kBookAnnotsChanged, 0x6000000B), 0);
  EXPECT_NE(layer->GetFirstSelected(), A(11));
  EXPECT_TRUE(Codes(kBookScrollToRect).empty());
}

// The setters write into the PDF only what differs there, and only a write counts as a change.
TEST_F(AnnotLayerTest, PropertySettersWriteOnlyWhatDiffers) {
  auto sentChanges = [&] {
    std::vector<LPARAM> out;
    for (const Notice& n : Codes(kBookAnnotsChanged))
      if (!n.posted) out.push_back(n.value);
    return out;
  };
  ASSERT_TRUE(Press(Body(18)));
  editor->LockPage(1);
  const double size = editor->GetFontSize(editor->FindAnnotByRef(18));
  editor->UnlockPage();
  host.log.clear();
  layer->OnViewNotify(kSetFontSize, (LPARAM)(int)size);
  EXPECT_TRUE(Codes(kv::layers::kPropFontSize).empty());
  EXPECT_TRUE(sentChanges().empty());
  layer->OnViewNotify(kSetFontSize, 10);
  ASSERT_EQ(Codes(kv::layers::kPropFontSize).size(), 1u);
  EXPECT_EQ(Codes(kv::layers::kPropFontSize)[0].text, L"10 pt");
  EXPECT_EQ(sentChanges(), (std::vector<LPARAM>{0x30000012}));

  // White on the unfilled circle: the fill flag is set, nothing written or sent.
  ASSERT_TRUE(Press(Body(11)));
  host.log.clear();
  ASSERT_EQ(A(11)->fillColor, -1);
  layer->OnViewNotify(kSetFillColor, 0xFFFFFF);
  EXPECT_EQ(A(11)->fillColor, 0xFFFFFF);
  EXPECT_TRUE(sentChanges().empty());
  layer->OnViewNotify(kClearFillColor, 0);
  EXPECT_EQ(sentChanges(), (std::vector<LPARAM>{0x3000000B})) << "removing the fill always writes";
  host.log.clear();
  layer->OnViewNotify(kSetOpacity, 40);
  EXPECT_EQ(sentChanges(), (std::vector<LPARAM>{0x3000000B}));
  editor->LockPage(1);
  EXPECT_NEAR(editor->GetOpacity(editor->FindAnnotByRef(11)), 0.4, 1e-6);
  editor->UnlockPage();
  // Without the hand tool nothing is set.
  book->GetBookView()->lastToolCommand = kToolAnnotRectangle;
  host.log.clear();
  layer->OnViewNotify(kSetOpacity, 70);
  EXPECT_TRUE(sentChanges().empty());
  EXPECT_EQ(A(11)->opacity, 40);
}

// Notes: the icon press opens the live window; another note's icon saves the first as a
// snapshot; Open All posts once per closed note and gives each a /Popup with /Open true; Close
// writes /Open false; opening an open note writes nothing.
TEST_F(AnnotLayerTest, PopupNotesKeepTheirOpenFlagInThePdf) {
  EXPECT_TRUE(Press(Body(22)));
  ASSERT_NE(layer->GetLiveNote(), nullptr);
  EXPECT_EQ(A(22)->popupShown, -1);
  ::SetWindowTextW(layer->GetLiveNote()->Window(), L"typed in the note");
  // The second note's icon: the first note's text is saved and it stays open; the second is live.
  EXPECT_TRUE(Press(Body(25)));
  ASSERT_NE(layer->GetLiveNote(), nullptr);
  EXPECT_EQ(A(22)->popupShown, 1);
  EXPECT_EQ(A(22)->contents, L"typed in the note");
  EXPECT_EQ(A(25)->popupShown, -1);
  layer->OnViewNotify(kBookHideFloating, 0);
  EXPECT_EQ(layer->GetLiveNote(), nullptr);
  EXPECT_EQ(A(25)->popupShown, 1);
  A(22)->popupShown = 0;
  A(25)->popupShown = 0;

  Pump();
  host.log.clear();
  int annots = 0;
  for (int i = 0; i < manager->GetAnnotCount(1); ++i) annots += manager->GetAnnot(i, 1) ? 1 : 0;
  layer->OnCmdMsg(kAnnotOpenAllNotesCommand, CN_COMMAND, nullptr, nullptr);
  Pump();
  int posted = 0;
  for (const Notice& n : Codes(kBookAnnotsChanged)) posted += n.value == 0x00FFFFFF && n.posted ? 1 : 0;
  EXPECT_EQ(posted, annots);
  auto popupOpen = [&](int id) {
    editor->LockPage(1);
    const int popup = editor->GetPopupRef(editor->FindAnnotByRef(id));
    const int open = popup > 0 ? editor->GetAnnotBool(editor->FindAnnotByRef(popup), "Open") : -2;
    editor->UnlockPage();
    return open;
  };
  EXPECT_EQ(popupOpen(10), 1);
  EXPECT_EQ(popupOpen(22), 1);
  // A page turn takes the snapshot of an open note that has none, and writes nothing.
  ASSERT_NE(A(10)->GetPopupSnapshot(), nullptr);
  A(10)->SetPopupSnapshot(nullptr);
  host.log.clear();
  layer->OnViewNotify(kBookPageTurnEnded, 0);
  Pump();
  EXPECT_NE(A(10)->GetPopupSnapshot(), nullptr);
  EXPECT_TRUE(Codes(kBookAnnotsChanged).empty());
  host.log.clear();
  EXPECT_EQ(layer->OpenPopupNote(A(10)), 0) << "already open";
  Pump();
  EXPECT_TRUE(Codes(kBookAnnotsChanged).empty());
  EXPECT_EQ(layer->ClosePopupNote(A(10)), 1);
  EXPECT_EQ(popupOpen(10), 0);
  EXPECT_EQ(layer->ClosePopupNote(A(10)), 0) << "closing a closed note";

  // 32939 with three selected opens three notes, the last one live.
  layer->OnCmdMsg(kAnnotCloseAllNotesCommand, CN_COMMAND, nullptr, nullptr);
  ASSERT_TRUE(Press(Body(10)));
  ASSERT_TRUE(Press(Body(11), {}, true));
  ASSERT_TRUE(Press(Body(12), {}, true));
  layer->OnCmdMsg(kAnnotOpenNoteCommand, CN_COMMAND, nullptr, nullptr);
  int open = 0, live = 0;
  for (int id : {10, 11, 12}) {
    open += A(id)->popupShown != 0 ? 1 : 0;
    live += A(id)->popupShown < 0 ? 1 : 0;
  }
  EXPECT_EQ(open, 3);
  EXPECT_EQ(live, 1);
  ASSERT_EQ(book->SaveCopyAs(L"annotation-notes-copy.pdf"), 1);

  // A note deleted takes its pop-up annotation with it.
  layer->OnViewNotify(kBookHideFloating, 0);
  editor->LockPage(1);
  const int popup = editor->GetPopupRef(editor->FindAnnotByRef(22));
  editor->UnlockPage();
  ASSERT_GT(popup, 0);
  layer->SelectAnnot(A(22));
  layer->DeleteSelectedAnnots();
  editor->LockPage(1);
  EXPECT_LT(editor->FindAnnotByRef(22), 0);
  EXPECT_LT(editor->FindAnnotByRef(popup), 0) << "the pop-up stayed";
  editor->UnlockPage();
}

// File dialogs answered as a user would: the chosen name, several chosen files, or Cancel.
struct ScriptedFileDialogs : BookmarkFileDialogs {
  bool ChooseSaveFile(CWnd*, const CString&, const CString& filter, const CString&, CString* path) override {
    filters.push_back((LPCWSTR)filter);
    if (save.empty()) return false;
    *path = save.c_str();
    return true;
  }
  bool ChooseOpenFiles(CWnd*, const CString&, const CString&, const CString&,
                       std::vector<CString>* paths) override {
    if (open.empty()) return false;
    for (const auto& p : open) paths->push_back(p.c_str());
    return true;
  }
  bool IsProtectedMode() override { return protectedMode; }
  HANDLE ShowProtectedSaveDialog(HWND, const CString&, const CString&, LPWSTR path) override {
    wcscpy_s(path, MAX_PATH, save.c_str());
    return (HANDLE)1;
  }
  int SaveProtectedFile(HANDLE, LPCWSTR path) override {
    handed = path;
    return 1;
  }
  int CancelProtectedSave(HANDLE) override {
    cancelled = true;
    return 1;
  }
  std::wstring save;
  std::vector<std::wstring> open;
  std::vector<std::wstring> filters;
  bool protectedMode = false;
  std::wstring handed;
  bool cancelled = false;
};

std::string ReadAll(const std::wstring& path) {
  std::string out;
  HANDLE f = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return out;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got) out.append(buffer, got);
  ::CloseHandle(f);
  return out;
}

// Export by extension (case ignored), import of .fdf, .xfdf and .txt with one 0x10FFFFFF, Cancel
// still posting, and the protected-mode save: no extension abandons, .xfdf hands over XFDF.
TEST_F(AnnotLayerTest, ExportAndImportChooseTheFormatByExtension) {
  ScriptedFileDialogs dialogs;
  SetBookmarkFileDialogs(&dialogs);
  struct Restore {
    ~Restore() { SetBookmarkFileDialogs(nullptr); }
  } restore;
  const std::string folder = dir.path();
  const std::wstring base(folder.begin(), folder.end());
  dialogs.save = base + L"\\NOTES.XFDF";
  layer->OnCmdMsg(kAnnotExportCommand, CN_COMMAND, nullptr, nullptr);
  const std::string xfdf = ReadAll(dialogs.save);
  EXPECT_NE(xfdf.find("<xfdf"), std::string::npos) << xfdf.substr(0, 200);
  ASSERT_EQ(dialogs.filters.size(), 1u);
  EXPECT_EQ(dialogs.filters[0].rfind(L"Form Data File(*.fdf)|*.fdf|XML Form Data File(*.xfdf)|*.xfdf|", 0),
            0u);
  dialogs.save = base + L"\\notes.fdf";
  layer->OnCmdMsg(kAnnotExportCommand, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(ReadAll(dialogs.save).rfind("%FDF", 0), 0u);

  // Into a fresh copy of the fixture with no annotations of its own: .fdf and .xfdf import,
  // .txt is skipped, and one 0x10FFFFFF is posted.
  layer->Reset();
  manager->RemoveAll();
  editor->LockPage(1);
  while (editor->GetAnnotCount() > 0) editor->DeleteAnnot(0);
  editor->UnlockPage();
  book->FlushAnnotChanges();
  book->SetModified(false);
  manager->SetModified(false);
  const std::wstring text = base + L"\\notes.txt";
  ::CloseHandle(::CreateFileW(text.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  dialogs.open = {base + L"\\notes.fdf", base + L"\\NOTES.XFDF", text};
  host.log.clear();
  layer->OnCmdMsg(kAnnotImportCommand, CN_COMMAND, nullptr, nullptr);
  Pump();
  int reloads = 0;
  for (const Notice& n : Codes(kBookAnnotsChanged)) reloads += n.value == 0x10FFFFFF ? 1 : 0;
  EXPECT_EQ(reloads, 1);
  EXPECT_TRUE(book->IsModified());
  editor->LockPage(1);
  EXPECT_GE(editor->GetAnnotCount(), 2);
  editor->UnlockPage();
  dialogs.open.clear();
  host.log.clear();
  book->SetModified(false);
  layer->OnCmdMsg(kAnnotImportCommand, CN_COMMAND, nullptr, nullptr);
  Pump();
  EXPECT_EQ(Codes(kBookAnnotsChanged).size(), 1u) << "Cancel still posts";
  EXPECT_FALSE(book->IsModified());

  dialogs.protectedMode = true;
  dialogs.save = base + L"\\noextension";
  layer->OnCmdMsg(kAnnotExportCommand, CN_COMMAND, nullptr, nullptr);
  EXPECT_TRUE(dialogs.cancelled);
  EXPECT_TRUE(dialogs.handed.empty());
  dialogs.cancelled = false;
  dialogs.save = base + L"\\handed.xfdf";
  layer->OnCmdMsg(kAnnotExportCommand, CN_COMMAND, nullptr, nullptr);
  EXPECT_FALSE(dialogs.cancelled);
  ASSERT_FALSE(dialogs.handed.empty());
  EXPECT_NE(ReadAll(dialogs.handed).find("<xfdf"), std::string::npos);
}

// 8, 1280, 1536 and 1792 end the live note's edit and clear the selection.
TEST_F(AnnotLayerTest, ClosingNoticesEndNoteEditingAndClearTheSelection) {
  for (WPARAM code : {kBookHideFloating, kBookClosing, kBookEnterReader, kBookReaderTakeOver}) {
    ASSERT_TRUE(Press(Body(22)));
    ASSERT_NE(layer->GetLiveNote(), nullptr);
    ASSERT_EQ(layer->GetSelectedCount(), 1);
    EXPECT_EQ(layer->OnViewNotify(code, 0), 0);
    EXPECT_EQ(layer->GetLiveNote(), nullptr) << code;
    EXPECT_EQ(layer->GetSelectedCount(), 0) << code;
    EXPECT_EQ(A(22)->popupShown, 1) << code;
  }
}

// Bad files import nothing, change nothing and still post 0x10FFFFFF.
TEST_F(AnnotLayerTest, DamagedAnnotationFilesImportNothing) {
  const std::string folder = dir.path();
  const std::wstring base(folder.begin(), folder.end());
  const std::string bad[] = {
      "", "%FDF-1.2\n1 0 obj << /FDF << /Annots [2 0 R", "<?xml version=\"1.0\"?><xfdf><annots>",
      "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///c:/windows/win.ini\">]><xfdf>&e;</xfdf>"};
  for (const std::string& body : bad) {
    for (const wchar_t* ext : {L"fdf", L"xfdf"}) {
      const std::wstring file = base + L"\\bad." + ext;
      const std::string narrow(file.begin(), file.end());
      dir.write(narrow.substr(folder.size() + 1), body);
      host.log.clear();
      book->SetModified(false);
      EXPECT_FALSE(layer->ImportAnnotsFromFile(file.c_str(), std::wstring(ext) == L"xfdf"));
      Pump();
      EXPECT_FALSE(book->IsModified());
      ASSERT_EQ(Codes(kBookAnnotsChanged).size(), 1u);
    }
  }
  // A damaged talk list through Import Annotations, with a talk client to read it.
  CTalkClient talks;
  talks.messageSink = [](void*, LPCWSTR) {};
  Internals(book).talkClient = &talks;
  ScriptedFileDialogs dialogs;
  SetBookmarkFileDialogs(&dialogs);
  for (const std::string& body : bad) {
    dir.write("bad.xml", body);
    dialogs.open = {base + L"\\bad.xml"};
    host.log.clear();
    book->SetModified(false);
    layer->OnCmdMsg(kAnnotImportCommand, CN_COMMAND, nullptr, nullptr);
    Pump();
    EXPECT_FALSE(book->IsModified());
    EXPECT_EQ(Codes(kBookAnnotsChanged).size(), 1u);
    EXPECT_EQ(talks.GetTalkCount(), 0);
  }
  SetBookmarkFileDialogs(nullptr);
}

// The highlight file: the document's name with ".fdf" in the configuration folder, written at
// 1282 with the highlights only.
TEST_F(AnnotLayerTest, TheHighlightFileHoldsTheHighlights) {
  const CString path = layer->GetHighlightFdfPath();
  EXPECT_TRUE(path.Right(10) == L"\\layer.fdf") << (LPCWSTR)path;
  ::DeleteFileW(path);
  layer->OnViewNotify(kBookFullScreenClosing, 0);
  const std::string fdf = ReadAll((LPCWSTR)path);
  EXPECT_NE(fdf.find("/Highlight"), std::string::npos);
  EXPECT_EQ(fdf.find("/Square"), std::string::npos);
  ::DeleteFileW(path);
}

// Code 512 twice loads the side files once.
TEST_F(AnnotLayerTest, TheSideFilesLoadOnce) {
  const CString path = layer->GetHighlightFdfPath();
  layer->OnViewNotify(kBookFullScreenClosing, 0);
  host.log.clear();
  layer->OnViewNotify(kBookAttached, 0);
  layer->OnViewNotify(kBookAttached, 0);
  Pump();
  int reloads = 0;
  for (const Notice& n : Codes(kBookAnnotsChanged)) reloads += n.value == 0x10FFFFFF ? 1 : 0;
  EXPECT_EQ(reloads, 1);
  ::DeleteFileW(path);
}

// A typewriter whose stored text is empty goes when deselected during its edit, whatever was
// typed; an unknown font falls back to the first face that can be made.
TEST_F(AnnotLayerTest, DeselectingANewTypewriterDeletesItAndUnknownFontsFallBack) {
  ASSERT_TRUE(A(23) && A(23)->IsTypewriter());
  ASSERT_TRUE(Press(Body(23)));
  ASSERT_EQ(layer->OnViewNotify(kBookAnnotsChanged, 0x70000017), 1);
  ASSERT_NE(layer->GetActiveEditor(), nullptr);
  layer->GetActiveEditor()->SetText(u"typed but not stored");
  layer->Deselect();
  Pump();
  EXPECT_EQ(layer->GetActiveEditor(), nullptr);
  EXPECT_EQ(A(23), nullptr);
  editor->LockPage(1);
  EXPECT_LT(editor->FindAnnotByRef(23), 0);
  editor->UnlockPage();

  ASSERT_TRUE(Press(Body(24)));
  ASSERT_EQ(layer->OnViewNotify(kBookAnnotsChanged, 0x70000018), 1);
  ASSERT_NE(layer->GetActiveEditor(), nullptr);
  const std::u16string face = layer->GetActiveEditor()->content->logFont.face;
  EXPECT_TRUE(face == u"Microsoft Sans Serif" || face == u"Tahoma" || face == u"Arial")
      << std::string(face.begin(), face.end());
  layer->Deselect();
  EXPECT_EQ(A(24)->contents, L"Odd") << "a deselected edit stores nothing";
}

// A document from an address writes its talk list as its annotation file at the automatic
// save; a write that fails leaves both modified flags for the next change to try again.
TEST_F(AnnotLayerTest, ARemoteDocumentsAnnotationFileIsWrittenOrRetried) {
  struct Setting {
    int kept = gAutoSaveAnnotation;
    ~Setting() { gAutoSaveAnnotation = kept; }
  } setting;
  CTalkClient talks;
  talks.messageSink = [](void*, LPCWSTR) {};
  Internals(book).talkClient = &talks;
  Internals(book).sourcePath = L"http://127.0.0.1/books/remote-book.pdf";
  const CString file = CLayerAnnotation::GetRemoteAnnotXmlPath(book);
  ::DeleteFileW(file);
  ::RemoveDirectoryW(file);
  gAutoSaveAnnotation = 1;
  manager->SetModified(true);
  layer->OnViewNotify(kBookAnnotsChanged, 0x30FFFFFF);
  const std::string xml = ReadAll((LPCWSTR)file);
  EXPECT_NE(xml.find("<Talks"), std::string::npos) << (LPCWSTR)file;
  EXPECT_TRUE(manager->GetModified()) << "set again, so the next change writes the file again";
  EXPECT_TRUE(book->IsModified());
  ::DeleteFileW(file);

  // A folder in the file's place makes the write fail.
  ASSERT_TRUE(::CreateDirectoryW(file, nullptr));
  talks.modified = TRUE;
  EXPECT_FALSE(CLayerAnnotation::SaveRemoteAnnotXml(book));
  EXPECT_TRUE(manager->GetModified());
  EXPECT_TRUE(talks.modified);
  ::RemoveDirectoryW(file);
  EXPECT_TRUE(CLayerAnnotation::SaveRemoteAnnotXml(book));
  EXPECT_FALSE(manager->GetModified());
  EXPECT_FALSE(talks.modified);
  ::DeleteFileW(file);
  Internals(book).sourcePath = L"";
}

// A document opened from the loopback HTTP server, as the program opens an address: the
// automatic save at 0x30FFFFFF writes its talk list to <annotation folder>\<key>.xml, the key
// made of the address it came from, and leaves it modified for the next change.
TEST_F(AnnotLayerTest, ADocumentFromTheLoopbackServerWritesItsTalkListToItsAnnotationFile) {
  if (!httptest::available()) GTEST_SKIP() << "not run under tests/support/http/test_server.py";
  const std::string served = httptest::unixPath(std::wstring(path.begin(), path.end()));
  ASSERT_FALSE(served.empty());
  const int port = httptest::start("file=" + served);
  ASSERT_GT(port, 0);
  struct Setting {
    int kept = gAutoSaveAnnotation;
    ~Setting() { gAutoSaveAnnotation = kept; }
  } setting;
  SetBookManagerFactory(&factory);
  std::unique_ptr<CPDFBook> remote(CPDFBook::Create());
  SetBookManagerFactory(nullptr);
  Internals(remote).noLastSettings = 1;
  Internals(remote).view->host = host.m_hWnd;
  CTalkClient talks;
  talks.messageSink = [](void*, LPCWSTR) {};
  const CString url(httptest::url(port, "/file.pdf").c_str());
  ASSERT_EQ(remote->OpenURL(url, nullptr, false, L"", nullptr, 0, 2), 1);
  EXPECT_EQ(remote->GetOpenSource(), url);
  EXPECT_EQ(remote->pdf->GetPageCount(), 1);
  bool fetched = false;
  for (const JsonValue& r : httptest::requests(port, 1))
    fetched = fetched || (r.find("path") && r.find("path")->text == "/file.pdf");
  EXPECT_TRUE(fetched) << "the document came from the server";
  Internals(remote).talkClient = &talks;
  auto* remoteManager = dynamic_cast<CTavroAnnotManager*>(remote->annotManager);
  ASSERT_NE(remoteManager, nullptr);
  std::unique_ptr<CLayerAnnotation> remoteLayer(new CLayerAnnotation(remote.get(), &host));
  Pump();

  const CString file = CLayerAnnotation::GetRemoteAnnotXmlPath(remote.get());
  const CString folder = GetAnnotationDataFolder();
  ASSERT_FALSE(folder.IsEmpty());
  EXPECT_EQ(file.Left(folder.GetLength() + 1), folder + L"\\") << (LPCWSTR)file;
  const CString name = file.Mid(folder.GetLength() + 1);
  EXPECT_EQ(name.Right(4), CString(L".xml"));
  // The key: the document key of the address, 32 hexadecimal digits.
  EXPECT_EQ(name.GetLength(), 36) << (LPCWSTR)name;
  EXPECT_EQ(name.Left(32).SpanIncluding(L"0123456789ABCDEFabcdef"), name.Left(32)) << (LPCWSTR)name;
  ::DeleteFileW(file);
  gAutoSaveAnnotation = 1;
  remoteManager->SetModified(true);
  remoteLayer->OnViewNotify(kBookAnnotsChanged, 0x30FFFFFF);
  const std::string xml = ReadAll((LPCWSTR)file);
  EXPECT_NE(xml.find("<Talks"), std::string::npos) << (LPCWSTR)file;
  EXPECT_TRUE(remoteManager->GetModified()) << "set again, so the next change writes the file again";
  EXPECT_TRUE(remote->IsModified());
  ::DeleteFileW(file);

  remoteLayer.reset();
  remote->WaitRenderIdle();
  Internals(remote).view->host = nullptr;
  Internals(remote).talkClient = nullptr;
  remote.reset();
  httptest::kill(port);
}

}  // namespace
