// The widget layer over a real book (windows build, under Wine and Xvfb): a two-page form with
// text fields (one required, one read-only, one with a placeholder, one filled), check boxes
// (one required), a radio group, push buttons in each highlight mode and a read-only one, opened
// by the book with the program's annotation editor and form-field model. The host paints the
// book and the layer as a page window does; gestures are posted to it and the press handed to
// the layer, whose button tracker reads them in its loop. Screenshots go to the screenshots
// folder; the saved copy is read by qpdf and mutool after the program (ctest).
#include <gtest/gtest.h>

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GuiHarness.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "book/BookInternals.h"
#include "book/CPDFBook.h"
#include "book/BookHostDispatch.h"
#include "book/CPDFBookView.h"
#include "book/tests/BookTestHost.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/content/fontfile/tables/BuiltinFontTables.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/links/LinkMedia.h"
#include "forms/BookFormFieldModel.h"
#include "forms/BookTestManager.h"
#include "forms/CLayerWidget.h"
#include "forms/FormFieldModel.h"
#include "engine/core/objects/PdfTextString.h"
#include "layers/textbox/TB_Combo.h"
#include "layers/textbox/TB_Edit.h"
#include "layers/textbox/TB_List.h"
#include "layers/CToolBase.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CPaintDC.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/mfc/window/CWnd.h"
#include "services/settings/ViewerPreferences.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace {

class CWidgetLayerTestApp : public CWinApp {
public:
  CWidgetLayerTestApp() : CWinApp(L"Kaviro Widget Layer Tests") {}
};

// The fixture's widgets (annotation object numbers).
enum : int {
  kName = 10,      // Tx "name", /Contents placeholder, blue DA
  kRequired = 11,  // Tx "req", Required
  kAgree = 12,     // check box "agree"
  kRadioA = 14,    // radio "pick" (30), on
  kRadioB = 15,
  kMust = 13,      // check box "must", Required
  kPushP = 16,     // push "go", H /P
  kPushI = 17,     // push "inv", H /I
  kPushO = 18,     // push "outline", H /O, border 3
  kPushN = 19,     // push "none", H /N
  kLocked = 20,    // read-only push "locked"
  kReadOnly = 21,  // read-only Tx "ro"
  kFilled = 22,    // Tx "filled" with a value and /Contents
  kPlain = 26,     // Tx "plain"
  kLast1 = 24,     // page 2: Tx "last"
  kLast2 = 25,     // page 2: check box "last2"
};

std::string widget(const std::string& entries, const std::string& rect, int page) {
  return "<< /Type /Annot /Subtype /Widget /P " + std::to_string(page) + " 0 R /Rect [" + rect + "] /F 4 " +
         entries + " >>";
}

std::string FormBook() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  f.object(3,
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [10 0 R 11 0 R 12 0 R 14 0 R 15 0 R "
           "13 0 R 16 0 R 17 0 R 18 0 R 19 0 R 20 0 R 21 0 R 22 0 R 26 0 R 27 0 R] >>");
  f.object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [24 0 R 25 0 R] >>");
  f.object(
      5,
      "<< /Fields [10 0 R 11 0 R 12 0 R 30 0 R 13 0 R 16 0 R 17 0 R 18 0 R 19 0 R 20 0 R 21 0 R 22 0 R "
      "26 0 R 24 0 R 25 0 R 27 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 6 0 R /ZaDb 7 0 R >> >> >>");
  f.object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  f.object(7, "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>");
  const std::string check =
      "/AP << /N << /Yes 60 0 R /Off 61 0 R >> >> /MK << /CA (4) >> /DA (/ZaDb 0 Tf 0 g) ";
  f.object(kName,
           widget("/FT /Tx /T (name) /Contents (Your name) /DA (/Helv 12 Tf 0 0 1 rg)", "20 240 140 270", 3));
  f.object(kRequired, widget("/FT /Tx /Ff 2 /T (req) /DA (/Helv 10 Tf 0 g)", "160 240 280 270", 3));
  f.object(kAgree, widget("/FT /Btn /T (agree) /AS /Off " + check, "20 190 40 210", 3));
  f.object(kMust, widget("/FT /Btn /Ff 2 /T (must) /AS /Off " + check, "60 190 80 210", 3));
  f.object(30, "<< /FT /Btn /Ff 49152 /T (pick) /V /A /Kids [14 0 R 15 0 R] >>");
  f.object(kRadioA, widget("/Parent 30 0 R /AS /A /AP << /N << /A 62 0 R /Off 63 0 R >> >> /MK << /CA (l) >>",
                           "20 140 40 160", 3));
  f.object(kRadioB,
           widget("/Parent 30 0 R /AS /Off /AP << /N << /B 62 0 R /Off 63 0 R >> >> /MK << /CA (l) >>",
                  "60 140 80 160", 3));
  const std::string push = "/FT /Btn /Ff 65536 /DA (/Helv 10 Tf 0 g) ";
  f.object(kPushP,
           widget(push + "/T (go) /H /P /MK << /CA (Go) /BG [0.75 0.75 0.75] >>", "120 130 200 160", 3));
  f.object(kPushI, widget(push + "/T (inv) /H /I /MK << /BG [0.75 0.75 0.75] >>", "120 90 200 120", 3));
  f.object(kPushO,
           widget(push + "/T (outline) /H /O /BS << /W 3 >> /MK << /BC [0 0 0] /BG [0.75 0.75 0.75] >>",
                  "120 50 200 80", 3));
  f.object(kPushN, widget(push + "/T (none) /H /N /MK << /BG [0.75 0.75 0.75] >>", "210 50 290 80", 3));
  f.object(kLocked, widget("/FT /Btn /Ff 65537 /T (locked) /DA (/Helv 10 Tf 0 g)", "210 130 290 160", 3));
  f.object(kReadOnly, widget("/FT /Tx /Ff 1 /T (ro) /DA (/Helv 10 Tf 0 g)", "210 90 290 120", 3));
  f.object(kFilled, widget("/FT /Tx /T (filled) /V (done) /Contents (hint) /DA (/Helv 10 Tf 0 g)",
                           "20 90 100 120", 3));
  f.object(kPlain, widget("/FT /Tx /T (plain) /DA (/Helv 10 Tf 0 g)", "20 20 100 50", 3));
  f.object(kLast1, widget("/FT /Tx /T (last) /DA (/Helv 10 Tf 0 g)", "20 20 140 50", 4));
  f.object(kLast2, widget("/FT /Btn /T (last2) /AS /Off " + check, "200 20 220 40", 4));
  // Hidden, so neither painted nor reached: only its format action is used.
  f.object(
      27,
      "<< /Type /Annot /Subtype /Widget /P 3 0 R /F 2 /Rect [210 10 290 40] /FT /Tx /T (amount) /V (-1234.5) "
      "/DA (/Helv 10 Tf 0 g) /AA << /F << /S /JavaScript /JS (AFNumber_Format(2, 0, 1, 0, \"$\", true);) >> "
      ">> >>");
  f.stream(60, "/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "0 0 1 rg 3 3 14 14 re f");
  f.stream(61, "/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "");
  f.stream(62, "/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "1 0 0 rg 4 4 12 12 re f");
  f.stream(63, "/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "");
  return f.finishClassic("/Root 1 0 R");
}

// A form for the in-place editors: automatic and fixed sizes, multi-line, a widget turned by
// 90 degrees, a transparent field with a value (and its appearance), a combo box and a list.
enum : int { kAuto = 10, kMulti = 11, kTurned = 12, kClear = 13, kCombo = 14, kList = 15 };

std::string EditorBook() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3,
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R "
           "15 0 R] >>");
  f.object(
      5,
      "<< /Fields [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 15 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 6 "
      "0 R >> >> >>");
  f.object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  f.object(kAuto, widget("/FT /Tx /T (auto) /DA (/Helv 0 Tf 0 g)", "20 240 220 270", 3));
  f.object(kMulti, widget("/FT /Tx /T (multi) /Ff 4096 /DA (/Helv 0 Tf 0 g)", "20 160 220 230", 3));
  f.object(kTurned, widget("/FT /Tx /T (turned) /MK << /R 90 >> /DA (/Helv 10 Tf 0 g)", "240 40 270 240", 3));
  f.object(kClear, widget("/FT /Tx /T (clear) /V (done) /DA (/Helv 10 Tf 0 g) /AP << /N 20 0 R >>",
                          "20 110 220 140", 3));
  f.object(kCombo, widget("/FT /Ch /Ff 131072 /T (combo) /Opt [[(a) (Apple)] [(b) (Banana)]] /V (b) "
                          "/DA (/Helv 10 Tf 0 g) /MK << /BC [0 0 0] >> /BS << /W 1 >>",
                          "20 70 220 100", 3));
  f.object(kList, widget("/FT /Ch /Ff 2097152 /T (list) /Opt [(one) (two) (three)] /DA (/Helv 10 Tf 0 g)",
                         "20 10 220 60", 3));
  f.stream(20, "/Type /XObject /Subtype /Form /BBox [0 0 200 30]", "0 0 1 rg 0 0 200 30 re f");
  return f.finishClassic("/Root 1 0 R");
}

struct Factory : BookManagerFactory {
  BookAnnotEditor* CreateAnnotEditor() override { return new CPDFAnnotEditor(); }
  CFormFieldModel* CreateFormModel() override { return new BookFormFieldModel(true); }
  CTestManager* CreateTestManager(CPDFBook* book, BookAnnotEditor* editor, CFormFieldModel* model) override {
    return new BookTestManager(book, editor, model);
  }
};

// A quiz: TAVROTEST_1, a Text question (check box 10, on-state /dog) with its answer box 11;
// TAVROTEST_2, a Check question (12, correct answer x) that checks itself when an answer changes,
// with the boxes x (13) and y (14); TAVROTEST_3, a question that does not check on click (15)
// with its answer 16; a plain text field 17.
std::string QuizBook() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3,
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R "
           "18 0 R 19 0 R "
           "15 0 R 16 0 R 17 0 R] >>");
  f.object(5,
           "<< /Fields [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 15 0 R 16 0 R 17 0 R 18 0 R 19 0 R] /DA (/Helv 10 "
           "Tf 0 g) "
           "/DR << /Font << /Helv 6 0 R >> >> >>");
  f.object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  auto box = [](const char* name, const char* on, const char* rect, const std::string& more) {
    return "<< /Type /Annot /Subtype /Widget /P 3 0 R /F 4 /FT /Btn /T (" + std::string(name) + ") /Rect [" +
           rect + "] /AS /Off /AP << /N << /" + on + " 20 0 R /Off 21 0 R >> >> " + more + " >>";
  };
  auto text = [](const char* name, const char* rect) {
    return "<< /Type /Annot /Subtype /Widget /P 3 0 R /F 4 /FT /Tx /T (" + std::string(name) + ") /Rect [" +
           rect + "] >>";
  };
  f.object(10, box("TAVROTEST_1.Q", "dog", "20 250 40 270", "/TAVROTEST_TYPE /Text"));
  f.object(11, text("TAVROTEST_1.A", "60 250 200 270"));
  f.object(12, box("TAVROTEST_2.Q", "x", "20 200 40 220",
                   "/TAVROTEST_TYPE /Check /TAVROTEST_AUTO_CHECK_ANSWER true"));
  f.object(13, box("TAVROTEST_2.A.1", "x", "60 200 80 220", ""));
  f.object(14, box("TAVROTEST_2.A.2", "y", "100 200 120 220", ""));
  f.object(15, box("TAVROTEST_3.Q", "z", "20 150 40 170", ""));
  f.object(16, text("TAVROTEST_3.A", "60 150 200 170"));
  f.object(17, text("plain", "60 100 200 120"));
  const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 20 20]";
  f.stream(20, form, "0 0 1 rg 3 3 14 14 re f");
  f.stream(21, form, "0.8 0.8 0.8 rg 3 3 14 14 re f");
  // TAVROTEST_5: a Line question (18, correct answer "dog") and its choice field 19, whose line
  // goes to "cat" (the destination at the lower left) while "dog" lies at the right.
  f.object(18, box("TAVROTEST_5.Q", "dog", "20 20 40 40", "/TAVROTEST_TYPE /Line"));
  f.object(19,
           "<< /Type /Annot /Subtype /Widget /P 3 0 R /F 4 /FT /Ch /T (TAVROTEST_5.A) /TAVROTEST_TYPE /Line "
           "/Opt [(cat) (dog)] /V (cat) /I [0] /TAVRO_LINE_DESTS [[100 10 120 30] [260 60 280 80]] "
           "/Rect [60 40 80 60] /MK << /BC [0 0 1] >> /BS << /W 1 >> >>");
  return f.finishClassic("/Root 1 0 R");
}

const UINT kCaptureNow = WM_APP + 7;

// The window's client pixels as its device context holds them now. What is drawn on a window
// inside a tracker's loop reaches the screen only when the system next flushes the window, so the
// looks are read here rather than from the screen.
kvgui::Image WindowPixels(HWND window) {
  kvgui::Image image;
  RECT client;
  ::GetClientRect(window, &client);
  image.width = client.right;
  image.height = client.bottom;
  HDC dc = ::GetDC(window);
  HDC memory = ::CreateCompatibleDC(dc);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = image.width;
  info.bmiHeader.biHeight = -image.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, image.width, image.height, dc, 0, 0, SRCCOPY);
  ::GdiFlush();
  const uint32_t* pixels = static_cast<const uint32_t*>(bits);
  image.pixels.assign(pixels, pixels + size_t(image.width) * size_t(image.height));
  for (uint32_t& p : image.pixels) p &= 0xFFFFFF;
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(window, dc);
  return image;
}

// A page window as the view is one: it paints the book and then the layer, records the book's
// notifications, and takes a screenshot when asked (also from inside a tracker's loop).
class CWidgetHost : public CWnd {
public:
  bool Make(int width, int height) {
    return CreateEx(0, nullptr, L"widget layer host", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                    nullptr) != FALSE;
  }
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    if (book) book->Draw(dc.m_hDC, &client);
    if (layer) layer->Paint(&dc);
  }
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg LRESULT OnBookNotify(WPARAM code, LPARAM value) {
    // The in-place editors' end of edit goes to the layer, as a page window's dispatch sends it;
    // an edited field's text is a copy the host frees.
    if (code == kBookFieldEdited) {
      const wchar_t* text = reinterpret_cast<const wchar_t*>(value);
      edited.push_back(text ? text : L"");
      delete[] text;
      return 0;
    }
    if (code == kWidgetEditEnded && layer) {
      codes.push_back(code);
      return layer->OnViewNotify(code, value);
    }
    if (code == kBookQueryScrollX || code == kBookQueryScrollY || code == kBookQueryScroll ||
        code == kBookQueryZoom)
      return 0;
    codes.push_back(code);
    values.push_back(value);
    return 0;
  }
  afx_msg LRESULT OnCaptureNow(WPARAM, LPARAM) {
    ::GdiFlush();
    shots.push_back(WindowPixels(m_hWnd));
    return 0;
  }
  CPDFBook* book = nullptr;
  CLayerWidget* layer = nullptr;
  std::vector<WPARAM> codes;
  std::vector<LPARAM> values;  // of the codes recorded last
  std::vector<std::wstring> edited;
  std::vector<kvgui::Image> shots;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CWidgetHost, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_MESSAGE(kBookNotifyMessage, OnBookNotify)
ON_MESSAGE(kCaptureNow, OnCaptureNow)
END_MESSAGE_MAP()

void Pump() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) break;
    ::DispatchMessageW(&msg);
  }
}

void SetShift(bool shift) {
  BYTE keys[256];
  ::GetKeyboardState(keys);
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  ::SetKeyboardState(keys);
}

int Red(uint32_t c) { return (int)(c >> 16) & 0xFF; }
int Green(uint32_t c) { return (int)(c >> 8) & 0xFF; }
int Blue(uint32_t c) { return (int)c & 0xFF; }
bool Near(uint32_t c, int r, int g, int b, int tolerance = 3) {
  return std::abs(Red(c) - r) <= tolerance && std::abs(Green(c) - g) <= tolerance &&
         std::abs(Blue(c) - b) <= tolerance;
}

class WidgetLayerTest : public ::testing::Test {
protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    createRefCountLock();
    StartGdiplusOnce();
    saved = g_viewerPreferences;
    g_viewerPreferences.DeviceResolution = 96;
    ASSERT_TRUE(host.Make(500, 450));
    path = dir.write("form.pdf", Document());
    SetBookManagerFactory(&factory);
    book = CPDFBook::Create();
    SetBookManagerFactory(nullptr);
    Internals(book).noLastSettings = 1;
    const std::wstring wide(path.begin(), path.end());
    ASSERT_TRUE(book->Open(wide.c_str()));
    Internals(book).view->host = host.m_hWnd;
    Internals(book).viewMode = 1;
    book->AttachView(Internals(book).view, 1);
    book->SetZoom(100);
    book->SetBackgroundRendering(false);
    book->GoToPage(1, false);
    book->GetBookView()->lastToolCommand = kToolHand;
    editor = dynamic_cast<CPDFAnnotEditor*>(book->annotEditor);
    auto* bookModel = dynamic_cast<BookFormFieldModel*>(book->GetFormModel());
    ASSERT_TRUE(editor && bookModel);
    model = bookModel->GetModel();
    ASSERT_GT(model->GetFieldCount(), 5);
    layer = new CLayerWidget(book, &host);
    host.book = book;
    host.layer = layer;
    Repaint();
    host.codes.clear();
  }
  void TearDown() override {
    SetShift(false);
    host.layer = nullptr;
    host.book = nullptr;
    delete layer;
    if (book) {
      book->WaitRenderIdle();
      Internals(book).view->host = nullptr;
      delete book;
    }
    if (host.m_hWnd) host.DestroyWindow();
    g_viewerPreferences = saved;
  }

  virtual std::string Document() { return FormBook(); }

  void Repaint() {
    host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump();
    book->WaitRenderIdle();
    host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump();
  }
  kvgui::Image Shot() {
    kvgui::Image image;
    kvgui::Capture(host.m_hWnd, true, image);
    return image;
  }
  void SaveShot(const kvgui::Image& image, const wchar_t* name) {
    kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\widget-layer-" + name + L".png");
  }
  RECT Client(int objNum, int page = 1) {
    CLayerWidget::WidgetSpot spot;
    EXPECT_TRUE(layer->Locate(objNum, &spot));
    RECT r = book->PageToViewRect(page, spot.rect);
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
  }
  POINT Centre(int objNum) {
    const RECT r = Client(objNum);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // One click: the release is queued (after the moves), then the layer gets the press.
  BOOL Click(POINT at, const std::vector<POINT>& moves = {}, bool shotWhilePressed = false) {
    if (shotWhilePressed) host.PostMessage(kCaptureNow, 0, 0);
    for (const POINT& p : moves) host.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    if (shotWhilePressed && !moves.empty()) host.PostMessage(kCaptureNow, 0, 0);
    const POINT up = moves.empty() ? at : moves.back();
    host.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
    const BOOL taken = layer->OnLButtonDown(MK_LBUTTON, at);
    Pump();
    return taken;
  }
  int Field(const wchar_t* name) { return model->FindFieldByName(name); }
  bool On(int objNum) {
    const int field = model->FindFieldByWidget(objNum);
    return model->IsWidgetOn(field, model->GetWidgetIndex(field, objNum)) != 0;
  }
  // The field dictionary's V as the document reads it now (the writer's copy included).
  std::string RawV(int objNum) {
    ScopedObject dict, v;
    model->GetDocument()->getXRef()->fetch(objNum, 0, &dict);
    if (!dict.isDict()) return "<no dict>";
    dict.getDict()->lookup("V", &v);
    if (v.isName()) return std::string("/") + v.getName();
    return v.isNone() || v.isNull() ? "<absent>" : "<other>";
  }
  // Whether the widget's MK holds an icon (I), as the document reads it now.
  bool HasIcon(int objNum) {
    ScopedObject dict, mk, icon;
    model->GetDocument()->getXRef()->fetch(objNum, 0, &dict);
    if (!dict.isDict()) return false;
    dict.getDict()->lookup("MK", &mk);
    if (mk.isDict()) mk.getDict()->lookupRaw("I", &icon);
    return !icon.isNone() && !icon.isNull();
  }
  std::string Value(const wchar_t* name) {
    std::unique_ptr<ByteString> v(model->GetFieldValue(Field(name)));
    return v ? std::string(v->data, (size_t)v->length) : std::string("<none>");
  }

  CWidgetLayerTestApp app;
  CWidgetHost host;
  TestTempDir dir;
  std::string path;
  kv::settings::ViewerPreferenceRecord saved;
  Factory factory;
  CPDFBook* book = nullptr;
  CPDFAnnotEditor* editor = nullptr;
  FormFieldModel* model = nullptr;
  CLayerWidget* layer = nullptr;
};

TEST_F(WidgetLayerTest, TintsOverWhitePaperAndNeverOverPushButtonsOrReadOnlyFields) {
  const kvgui::Image plain = Shot();
  const POINT normal = Centre(kPlain), required = Centre(kRequired), push = Centre(kPushN),
              readOnly = Centre(kReadOnly);
  ASSERT_TRUE(Near(plain.At(normal.x, normal.y), 255, 255, 255)) << "white paper under the field";
  ASSERT_TRUE(Near(plain.At(required.x, required.y), 255, 255, 255));
  EXPECT_EQ(layer->OnViewNotify(kWidgetHighlight, 1), 1);
  Repaint();
  const kvgui::Image tinted = Shot();
  SaveShot(tinted, L"tints");
  EXPECT_TRUE(Near(tinted.At(normal.x, normal.y), 203, 234, 255))
      << std::hex << tinted.At(normal.x, normal.y);
  EXPECT_TRUE(Near(tinted.At(required.x, required.y), 255, 234, 203))
      << std::hex << tinted.At(required.x, required.y);
  EXPECT_EQ(tinted.At(push.x, push.y), plain.At(push.x, push.y)) << "push buttons are never tinted";
  EXPECT_EQ(tinted.At(readOnly.x, readOnly.y), plain.At(readOnly.x, readOnly.y)) << "nor read-only fields";
  // 2 toggles the tint off again.
  layer->OnViewNotify(kWidgetHighlight, 2);
  Repaint();
  EXPECT_TRUE(Near(Shot().At(normal.x, normal.y), 255, 255, 255));
}

TEST_F(WidgetLayerTest, Code248SetsAndTogglesTintAndFocusFrame) {
  struct Step {
    LPARAM value;
    bool highlight, frame;
  };
  const Step steps[] = {{2, true, false},   {2, false, false}, {1, true, false},   {0, false, false},
                        {7, true, false},   {102, true, true}, {102, true, false}, {101, true, true},
                        {100, true, false}, {250, true, true}};
  for (const Step& s : steps) {
    EXPECT_EQ(layer->OnViewNotify(kWidgetHighlight, s.value), 1);
    EXPECT_EQ(layer->IsHighlighting(), s.highlight) << s.value;
    EXPECT_EQ(layer->ShowsFocusFrame(), s.frame) << s.value;
  }
  // The focus frame shows around the focused widget.
  layer->FocusWidget(kPlain);
  Repaint();
  const RECT r = Client(kPlain);
  const kvgui::Image framed = Shot();
  SaveShot(framed, L"focus-frame");
  int blue = 0;
  for (int x = r.left - 1; x <= r.right + 1; ++x)
    for (int dy = -1; dy <= 1; ++dy)
      blue += Blue(framed.At(x, r.top + dy)) > 200 && Red(framed.At(x, r.top + dy)) < 120;
  EXPECT_GT(blue, (r.right - r.left) / 2) << "the frame's top edge";
}

TEST_F(WidgetLayerTest, APlaceholderShowsUntilTheFieldHasAValue) {
  // The layer alone on white: only what it draws differs from white.
  auto layerPixels = [&](int objNum) {
    const RECT r = Client(objNum);
    HDC window = ::GetDC(host.m_hWnd);
    HDC memory = ::CreateCompatibleDC(window);
    HBITMAP bitmap = ::CreateCompatibleBitmap(window, 500, 450);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    RECT all = {0, 0, 500, 450};
    ::FillRect(memory, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    CDC dc;
    dc.Attach(memory);
    layer->Paint(&dc);
    dc.Detach();
    int changed = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) changed += (::GetPixel(memory, x, y) & 0xFFFFFF) != 0xFFFFFF;
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(host.m_hWnd, window);
    return changed;
  };
  EXPECT_FALSE(layer->GetFontFamilyName().IsEmpty());
  EXPECT_GT(layerPixels(kName), 30) << "the placeholder \"Your name\"";
  EXPECT_EQ(layerPixels(kFilled), 0) << "a field with a value shows none";
  EXPECT_EQ(layerPixels(kPlain), 0) << "a field without /Contents shows none";
  SaveShot(Shot(), L"placeholder");
  ASSERT_EQ(model->SetFieldValue(Field(L"name"), L"Kim"), 1);
  EXPECT_EQ(layerPixels(kName), 0);
  ASSERT_EQ(model->SetFieldValue(Field(L"name"), L""), 1);
  EXPECT_GT(layerPixels(kName), 30) << "emptied again";
}

TEST_F(WidgetLayerTest, ButtonTrackerLooksByHighlightMode) {
  struct Look {
    int objNum;
    const wchar_t* name;
  };
  const Look looks[] = {{kPushI, L"press-invert"},
                        {kPushO, L"press-outline"},
                        {kPushP, L"press-push"},
                        {kPushN, L"press-none"},
                        {kAgree, L"press-checkbox"}};
  for (const Look& look : looks) {
    Repaint();
    const kvgui::Image before = WindowPixels(host.m_hWnd);
    host.shots.clear();
    const RECT r = Client(look.objNum);
    ASSERT_TRUE(Click(Centre(look.objNum), {}, true));
    ASSERT_EQ(host.shots.size(), 1u) << look.objNum;
    const kvgui::Image& pressed = host.shots[0];
    SaveShot(pressed, look.name);
    int changed = 0, edge = 0;
    for (int y = r.top - 1; y <= r.bottom; ++y)
      for (int x = r.left - 1; x <= r.right; ++x) {
        const bool differs = pressed.At(x, y) != before.At(x, y);
        changed += differs;
        if (differs && (x == r.left - 1 || y == r.top - 1 || x == r.right || y == r.bottom)) ++edge;
      }
    const int area = (r.right - r.left) * (r.bottom - r.top);
    switch (look.objNum) {
      case kPushI:
        EXPECT_GT(changed, area * 9 / 10) << "inverted whole";
        break;
      case kPushO:
        EXPECT_GT(changed, 2 * (r.right - r.left)) << "an outline";
        EXPECT_LT(changed, area / 2);
        break;
      case kPushP:
        EXPECT_GT(changed, r.right - r.left) << "the sunken edges";
        EXPECT_EQ(pressed.At(r.left, (r.top + r.bottom) / 2) & 0xFFFFFF, 0u) << "dark left edge";
        break;
      case kPushN:
        EXPECT_EQ(changed, 0) << "no look";
        break;
      default:
        EXPECT_GT(edge, 2 * (r.right - r.left)) << "the check box's thin frame outside";
        break;
    }
    // The look is gone once released.
    Pump();
    const kvgui::Image after = WindowPixels(host.m_hWnd);
    int left = 0;
    for (int y = r.top - 1; y <= r.bottom; ++y)
      for (int x = r.left - 1; x <= r.right; ++x) left += after.At(x, y) != before.At(x, y);
    if (look.objNum != kAgree) EXPECT_EQ(left, 0) << look.objNum;
  }
}

TEST_F(WidgetLayerTest, ARadioButtonThatIsOnStaysOnAndReleasingOutsideSwitchesNothing) {
  ASSERT_TRUE(On(kRadioA));
  EXPECT_TRUE(Click(Centre(kRadioA)));
  EXPECT_TRUE(On(kRadioA));
  EXPECT_FALSE(On(kRadioB));
  const POINT b = Centre(kRadioB);
  EXPECT_TRUE(Click(b, {{b.x + 60, b.y}, {b.x + 80, b.y + 40}}));
  EXPECT_TRUE(On(kRadioA)) << "released outside";
  EXPECT_FALSE(On(kRadioB));
  EXPECT_TRUE(Click(b));
  EXPECT_TRUE(On(kRadioB));
  EXPECT_FALSE(On(kRadioA));
  EXPECT_EQ(Value(L"pick"), "B");
  EXPECT_TRUE(book->IsModified());
}

TEST_F(WidgetLayerTest, ACheckBoxSwitchedOffLosesItsValueUnlessRequired) {
  EXPECT_TRUE(Click(Centre(kAgree)));
  EXPECT_TRUE(On(kAgree));
  EXPECT_EQ(Value(L"agree"), "Yes");
  EXPECT_TRUE(Click(Centre(kAgree)));
  EXPECT_FALSE(On(kAgree));
  EXPECT_EQ(RawV(kAgree), "<absent>");
  EXPECT_TRUE(Click(Centre(kMust)));
  EXPECT_EQ(RawV(kMust), "/Yes");
  EXPECT_TRUE(Click(Centre(kMust)));
  EXPECT_FALSE(On(kMust));
  EXPECT_EQ(RawV(kMust), "/Off") << "a required field keeps its value";
}

TEST_F(WidgetLayerTest, TabOrderSkipsReadOnlyButtonsAndShiftTabWrapsToTheLastPage) {
  EXPECT_EQ(layer->HitTestWidget(0, Centre(kLocked).x, Centre(kLocked).y), 0) << "a read-only push button";
  EXPECT_EQ(layer->HitTestWidget(0, Centre(kReadOnly).x, Centre(kReadOnly).y), kReadOnly);
  EXPECT_EQ(layer->HitTestWidget(1, Centre(kPushP).x, Centre(kPushP).y), kPushP);
  // Forward from nothing: page 1 in the order of its /Annots, then page 2, then page 1 again.
  std::vector<int> order;
  int at = 0;
  for (int i = 0; i < 16; ++i) {
    at = layer->NextWidget(at, true);
    order.push_back(at);
  }
  const std::vector<int> expected = {kName,  kRequired, kAgree,    kRadioA, kRadioB, kMust,  kPushP, kPushI,
                                     kPushO, kPushN,    kReadOnly, kFilled, kPlain,  kLast1, kLast2, kName};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(layer->PrevWidget(kName), kLast2) << "Shift+Tab on page 1's first";
  // The keys themselves.
  layer->FocusWidget(kName);
  SetShift(true);
  EXPECT_TRUE(layer->OnKeyDown(VK_TAB, 1, 0));
  SetShift(false);
  EXPECT_EQ(layer->GetFocusedWidget(), kLast2);
  EXPECT_TRUE(layer->OnKeyDown(VK_TAB, 1, 0));
  EXPECT_EQ(layer->GetFocusedWidget(), kName);
}

TEST_F(WidgetLayerTest, FocusMovesOffScreenLeaveAQuitMessageQueued) {
  ::PostQuitMessage(3);
  layer->FocusWidget(kLast1);  // page 2 is not shown: the layer scrolls and pumps
  EXPECT_EQ(layer->GetFocusedWidget(), kLast1);
  MSG msg;
  ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit was swallowed";
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_EQ(book->GetCurrentPage(), 2);
}

TEST_F(WidgetLayerTest, NotificationsFocusActivateAndDropTheFocus) {
  EXPECT_EQ(layer->OnViewNotify(kWidgetFocusField, Field(L"plain")), 1);
  EXPECT_EQ(layer->GetFocusedWidget(), kPlain);
  EXPECT_EQ(layer->OnViewNotify(kWidgetCloseEditor, 0), 1);
  EXPECT_EQ(layer->GetFocusedWidget(), 0);
  EXPECT_EQ(layer->OnViewNotify(kWidgetFocusByName, (LPARAM)L"req"), 1);
  EXPECT_EQ(layer->GetFocusedWidget(), kRequired);
  // The focused page leaves the visible range.
  book->GoToPage(2, false);
  layer->OnViewNotify(kWidgetFocusLeaves, 2);
  EXPECT_EQ(layer->GetFocusedWidget(), 0);
  book->GoToPage(1, false);
  // 18 switches a check box as a click does; a widget of no field is not taken.
  EXPECT_EQ(layer->OnViewNotify(kWidgetActivate, kAgree), 1);
  EXPECT_TRUE(On(kAgree));
  EXPECT_EQ(layer->OnViewNotify(kWidgetActivate, 999), 0);
  // 226 from the last widget finds the next one on another page.
  EXPECT_EQ(layer->OnViewNotify(kWidgetFocusNext, kPlain), 1);
  EXPECT_EQ(layer->GetFocusedWidget(), kLast1);
}

TEST_F(WidgetLayerTest, Code227ShowsTheFormattedValueInEveryWidget) {
  const int amount = Field(L"amount");
  ASSERT_GE(amount, 0);
  EXPECT_EQ(layer->OnViewNotify(kWidgetReformat, amount + 1), 1);
  PdfAnnot* widget = model->GetWidget(amount, 0);
  ASSERT_NE(widget, nullptr);
  ASSERT_NE(widget->displayText, nullptr);
  EXPECT_EQ(std::string(widget->displayText->data, (size_t)widget->displayText->length), "$1,234.50");
  EXPECT_EQ(widget->displayFlag, 1) << "negative in red";
  EXPECT_EQ(layer->OnViewNotify(kWidgetReformat, 0), 0) << "the book's import notice names no field";
}

// A document from an address binds the layer when it has arrived (512, or 37 with 0x7FFFFFFE),
// once; a widget whose field is gone is no widget.
TEST_F(WidgetLayerTest, BindingOnceAfterArrivalAndWidgetsWithoutFields) {
  const POINT agree = Centre(kAgree);
  layer->Reset();
  EXPECT_FALSE(layer->IsBound());
  EXPECT_EQ(layer->HitTestWidget(0, agree.x, agree.y), 0);
  layer->OnViewNotify(kWidgetDownloadState, 3);
  EXPECT_FALSE(layer->IsBound()) << "a page that arrived";
  layer->OnViewNotify(kWidgetDownloadState, kDownloadCompleteDelivered);
  EXPECT_TRUE(layer->IsBound());
  layer->Reset();
  layer->OnViewNotify(kWidgetBind, 0);
  EXPECT_FALSE(layer->IsBound()) << "bound once already";
  layer->Attach(book, &host);
  EXPECT_TRUE(layer->IsBound());
  EXPECT_EQ(layer->HitTestWidget(0, agree.x, agree.y), kAgree);
  book->GetFormModel()->DeleteFieldList();
  EXPECT_EQ(layer->HitTestWidget(0, agree.x, agree.y), 0);
  EXPECT_FALSE(Click(agree));
  EXPECT_EQ(layer->NextWidget(0, true), 0);
}

TEST_F(WidgetLayerTest, APathIntoTheFormDataShowsItsPageRectangle) {
  const char xml[] = "<form><spot page=\"2\" left=\"20\" top=\"20\" right=\"140\" bottom=\"50\"/></form>";
  ASSERT_TRUE(
      book->LoadFormXmlBuffer(book->GetFormXml(), reinterpret_cast<const BYTE*>(xml), sizeof xml - 1));
  host.codes.clear();
  EXPECT_EQ(layer->OnViewNotify(kWidgetFocusByName, (LPARAM)L"spot"), 1);
  EXPECT_EQ(book->GetCurrentPage(), 2);
  EXPECT_NE(std::find(host.codes.begin(), host.codes.end(), (WPARAM)kBookScrollToRect), host.codes.end());
  EXPECT_EQ(layer->GetFocusedWidget(), 0) << "a rectangle is shown, no widget focused";
}

// Widgets with rectangles of huge, non-finite or missing numbers, flags that are no integers, a
// DA that does not parse and a /Contents that is no string: the layer paints, hit-tests and
// moves the focus over them without harm, and the good field still works.
TEST_F(WidgetLayerTest, HostileWidgetsLeaveThePageWorking) {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(
      3,
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R] >>");
  f.object(5, "<< /Fields [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R] /DA (/Helv 0 Tf 0 g) >>");
  const std::string huge = "9" + std::string(40, '9'), endless = "1" + std::string(400, '0');
  f.object(10, widget("/FT /Tx /T (huge) /Ff 2.5 /DA (Tf Tf) /Contents 7",
                      "-" + huge + " -" + huge + " -1" + huge + " " + huge, 3));
  f.object(11,
           widget("/FT /Tx /T (endless) /Contents (x) /MaxLen -5", endless + " 0 -" + endless + " 10", 3));
  f.object(12, "<< /Type /Annot /Subtype /Widget /P 3 0 R /FT /Btn /T (three) /Rect [1 2 3] >>");
  f.object(13,
           widget("/FT /Btn /Ff (radio) /T (odd) /AS /Off /AP << /N << /Yes 6 0 R >> >>", "20 20 40 40", 3));
  f.object(14, widget("/FT /Tx /T (good) /Contents (fine) /DA (/Helv 10 Tf 0 g)", "100 100 200 130", 3));
  f.stream(6, "/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "0 0 1 rg 3 3 14 14 re f");
  TestTempDir other;
  const std::string hostile = other.write("hostile.pdf", f.finishClassic("/Root 1 0 R"));
  SetBookManagerFactory(&factory);
  CPDFBook* second = CPDFBook::Create();
  SetBookManagerFactory(nullptr);
  Internals(second).noLastSettings = 1;
  const std::wstring wide(hostile.begin(), hostile.end());
  ASSERT_TRUE(second->Open(wide.c_str()));
  Internals(second).view->host = host.m_hWnd;
  Internals(second).viewMode = 1;
  second->AttachView(Internals(second).view, 1);
  second->SetZoom(100);
  second->SetBackgroundRendering(false);
  second->GetBookView()->lastToolCommand = kToolHand;
  host.book = second;
  layer->Attach(second, &host);
  layer->OnViewNotify(kWidgetHighlight, 1);
  layer->OnViewNotify(kWidgetHighlight, 101);
  Repaint();
  for (int i = 0; i < 8; ++i) layer->OnKeyDown(VK_TAB, 1, 0);
  Repaint();
  for (int y = 0; y < 450; y += 15)
    for (int x = 0; x < 500; x += 15) layer->HitTestWidget(0, x, y);
  const double good[4] = {100, 100, 200, 130};
  RECT r = second->PageToViewRect(1, good);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  EXPECT_EQ(layer->HitTestWidget(0, (r.left + r.right) / 2, (r.top + r.bottom) / 2), 14);
  SaveShot(Shot(), L"hostile");
  layer->Attach(book, &host);
  host.book = book;
  second->WaitRenderIdle();
  Internals(second).view->host = nullptr;
  delete second;
}

// A person's session on the form: a check box clicked, a radio button chosen, Tab to the next
// check box and Space, a picture chosen for a push button; the saved copy keeps it all (qpdf
// and mutool read it after the program, forms/tests/check_widget_copy.py).
TEST_F(WidgetLayerTest, ClicksTabSpaceAndAPictureSurviveASave) {
  EXPECT_TRUE(Click(Centre(kAgree)));
  EXPECT_TRUE(Click(Centre(kRadioB)));
  EXPECT_EQ(layer->GetFocusedWidget(), kRadioB);
  EXPECT_TRUE(layer->OnKeyDown(VK_TAB, 1, 0));
  EXPECT_EQ(layer->GetFocusedWidget(), kMust);
  EXPECT_TRUE(layer->OnKeyDown(VK_SPACE, 1, 0));
  EXPECT_TRUE(On(kMust));

  wchar_t folder[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, folder);
  const std::wstring picture = std::wstring(folder) + L"\\widget-icon.png";
  if (::GetFileAttributesW(picture.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no picture made";
  // The open-file dialog is answered as a person would: the name typed, then OK.
  std::wstring title;
  std::thread answer([&] {
    HWND dialog = apptest::waitForDialog(::GetCurrentProcessId());
    if (!dialog) return;
    title = apptest::windowText(dialog);
    HWND edit = apptest::firstVisibleEdit(dialog);
    if (edit) ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(picture.c_str()));
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(layer->OnViewNotify(kWidgetCommandText, (LPARAM)L"SelectImage;focus=go"), 1);
  answer.join();
  EXPECT_EQ(title, L"Image File");
  EXPECT_TRUE(HasIcon(kPushP)) << "the picture is the push button's icon";
  EXPECT_TRUE(book->IsModified());
  Repaint();
  SaveShot(Shot(), L"after-session");
  ASSERT_EQ(book->SaveCopyAs(L"widget-layer-copy.pdf"), 1);
}

// The form-data commands over the form: the file dialogs answered with typed names, the
// protected-mode road through a double, storing the form data and flattening.
class FormDataTest : public WidgetLayerTest {
protected:
  // The standard fonts' widths, which the program's engine settings make available at its start:
  // the flattened values are set in Helvetica.
  void SetUp() override {
    buildStandardFontWidths();
    WidgetLayerTest::SetUp();
  }
  std::wstring Folder() {
    wchar_t folder[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, folder);
    return std::wstring(folder) + L"\\form-data-";
  }
  // Runs the command while a person types the name into its file dialog and presses OK; the
  // dialog's title.
  std::wstring Answer(UINT command, const std::wstring& path) {
    std::wstring title;
    std::thread answer([&] {
      HWND dialog = apptest::waitForDialog(::GetCurrentProcessId());
      if (!dialog) return;
      title = apptest::windowText(dialog);
      HWND edit = apptest::firstVisibleEdit(dialog);
      if (edit) ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
      ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    layer->OnCmdMsg(command, CN_COMMAND, nullptr, nullptr);
    answer.join();
    return title;
  }
  std::string Head(const std::wstring& path, size_t bytes) {
    std::string text(bytes, '\0');
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f) return "(none)";
    text.resize(fread(&text[0], 1, bytes, f));
    fclose(f);
    return text;
  }
  std::wstring Value(int objNum) {
    std::unique_ptr<ByteString> v(model->GetFieldValue(model->FindFieldByWidget(objNum)));
    std::unique_ptr<wchar_t[]> wide(pdfTextToNewWide(v.get()));
    return wide ? std::wstring(wide.get()) : std::wstring();
  }
};

// A protected-mode double: the chosen path, and what became of the pending save.
struct ProtectedDialogs : WidgetFormDataDialogs {
  std::wstring chosen;
  std::wstring saved;
  int cancelled = 0;
  bool IsProtectedMode() override { return true; }
  HANDLE ShowProtectedSaveDialog(HWND, const CString&, LPCWSTR, LPWSTR path) override {
    wcsncpy(path, chosen.c_str(), MAX_PATH - 1);
    return reinterpret_cast<HANDLE>(7);
  }
  int SaveProtectedFile(HANDLE state, LPCWSTR path) override {
    saved = state == reinterpret_cast<HANDLE>(7) ? path : L"(wrong state)";
    return 0;
  }
  int CancelProtectedSave(HANDLE) override { return ++cancelled; }
};

// The titles are the program's string resources; the test program has none, so the dialogs
// carry the layer's own titles.
TEST_F(FormDataTest, ExportsByTheTypedExtensionAndImportsWhateverItsCase) {
  ASSERT_EQ(model->SetFieldValue(model->FindFieldByWidget(kName), L"Exported"), 1);
  const std::wstring base = Folder();
  for (const wchar_t* ext : {L"fdf", L"xfdf", L"xml", L"txt"}) ::DeleteFileW((base + L"out." + ext).c_str());
  EXPECT_EQ(Answer(kExportFormDataCommand, base + L"out.fdf"),
            L"\uC591\uC2DD \uB370\uC774\uD130 \uB0B4\uBCF4\uB0B4\uAE30");
  EXPECT_EQ(Answer(kExportFormDataCommand, base + L"out.xfdf"),
            L"\uC591\uC2DD \uB370\uC774\uD130 \uB0B4\uBCF4\uB0B4\uAE30");
  EXPECT_EQ(Answer(kExportFormDataCommand, base + L"out.xml"),
            L"\uC591\uC2DD \uB370\uC774\uD130 \uB0B4\uBCF4\uB0B4\uAE30");
  Answer(kExportFormDataCommand, base + L"out.txt");
  EXPECT_EQ(Head(base + L"out.fdf", 4), "%FDF");
  EXPECT_NE(Head(base + L"out.xfdf", 400).find("<xfdf"), std::string::npos);
  EXPECT_EQ(Head(base + L"out.xml", 5), "<?xml");
  EXPECT_EQ(Head(base + L"out.txt", 4), "(none)") << "another extension writes nothing";

  // "DATA.FDF" is an FDF file like "data.fdf".
  ::CopyFileW((base + L"out.fdf").c_str(), (base + L"DATA.FDF").c_str(), FALSE);
  ASSERT_EQ(model->SetFieldValue(model->FindFieldByWidget(kName), L"Changed"), 1);
  EXPECT_EQ(Answer(kImportFormDataCommand, base + L"DATA.FDF"),
            L"\uC591\uC2DD \uB370\uC774\uD130 \uAC00\uC838\uC624\uAE30");
  EXPECT_EQ(Value(kName), L"Exported");

  // In protected mode a path without a dot writes nothing and cancels; ".xfdf" hands over a
  // temporary file holding XFDF.
  ProtectedDialogs dialogs;
  SetWidgetFormDataDialogs(&dialogs);
  dialogs.chosen = L"C:\\somewhere\\nodot";
  layer->OnCmdMsg(kExportFormDataCommand, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(dialogs.cancelled, 1);
  EXPECT_TRUE(dialogs.saved.empty());
  dialogs.chosen = L"C:\\somewhere\\out.XFDF";
  layer->OnCmdMsg(kExportFormDataCommand, CN_COMMAND, nullptr, nullptr);
  SetWidgetFormDataDialogs(nullptr);
  EXPECT_EQ(dialogs.cancelled, 1);
  ASSERT_FALSE(dialogs.saved.empty());
  EXPECT_NE(Head(dialogs.saved, 400).find("<xfdf"), std::string::npos)
      << std::string(dialogs.saved.begin(), dialogs.saved.end());
}

// A dialog double that answers every file dialog with one path.
struct PathDialogs : WidgetFormDataDialogs {
  std::wstring path;
  bool ChooseFile(CWnd*, bool, const CString&, const CString&, LPCWSTR, DWORD, CString* out) override {
    *out = path.c_str();
    return true;
  }
  bool IsProtectedMode() override { return false; }
};

// Answers every message box of this thread with OK, counting them, while it lives.
struct BoxCloser {
  static int seen;
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND w, LPARAM) -> BOOL {
          wchar_t cls[32] = {};
          ::GetClassNameW(w, cls, 32);
          if (wcscmp(cls, L"#32770") || !::IsWindowVisible(w)) return TRUE;
          ++seen;
          ::PostMessageW(w, WM_COMMAND, IDOK, 0);
          return FALSE;
        },
        0);
  }
  BoxCloser() { timer = ::SetTimer(nullptr, 0, 50, Tick); }
  ~BoxCloser() { ::KillTimer(nullptr, timer); }
  UINT_PTR timer;
};
int BoxCloser::seen = 0;

TEST_F(FormDataTest, DamagedOrEmptyFilesChangeNothingAndAReadOnlyTargetIsNotWrittenOver) {
  const int name = model->FindFieldByWidget(kName);
  ASSERT_EQ(model->SetFieldValue(name, L"before"), 1);
  const std::wstring base = Folder();
  auto write = [&](const wchar_t* file, const std::string& bytes) {
    const std::wstring path = base + file;
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (f) {
      fwrite(bytes.data(), 1, bytes.size(), f);
      fclose(f);
    }
    return path;
  };
  const std::string secret = "secret-from-an-entity";
  const std::wstring outside = write(L"outside.txt", secret);
  const std::string outsideUrl = "file:///" + std::string(outside.begin(), outside.end());
  const struct {
    const wchar_t* file;
    std::string bytes;
  } files[] = {
      {L"empty.fdf", ""},
      {L"damaged.fdf", "%FDF-1.2\n1 0 obj << /FDF << /Fields [<< /T (name) /V (x"},
      {L"nofield.fdf", "%FDF-1.2\n1 0 obj << /FDF << >> >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n"},
      {L"empty.xfdf", ""},
      {L"damaged.xfdf", "<?xml version=\"1.0\"?><xfdf><fields><field name=\"name\"><value>x"},
      {L"nofield.xfdf", "<?xml version=\"1.0\"?><xfdf xmlns=\"http://ns.adobe.com/xfdf/\"/>"},
      {L"empty.xml", ""},
      {L"damaged.xml", "<name>x</nam"},
      {L"entity.xml",
       "<?xml version=\"1.0\"?><!DOCTYPE name [<!ENTITY e SYSTEM \"" + outsideUrl + "\">]><name>&e;</name>"},
  };
  PathDialogs dialogs;
  SetWidgetFormDataDialogs(&dialogs);
  {
    BoxCloser closer;
    for (const auto& f : files) {
      dialogs.path = write(f.file, f.bytes);
      layer->OnCmdMsg(kImportFormDataCommand, CN_COMMAND, nullptr, nullptr);
      EXPECT_EQ(Value(kName), L"before") << std::wstring(f.file).c_str();
    }
  }
  std::unique_ptr<ByteString> v(model->GetFieldValue(name));
  EXPECT_EQ(std::string(v ? v->data : ""), "before");

  // A target that cannot be written: the export fails and what is there stays. (The tests run
  // as root, for whom Wine lets a read-only file be written: the file is also held open without
  // sharing, as another program holding it would.)
  const std::wstring target = write(L"readonly.fdf", "precious");
  ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY);
  HANDLE held = ::CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  dialogs.path = target;
  {
    BoxCloser closer;
    BoxCloser::seen = 0;
    layer->OnCmdMsg(kExportFormDataCommand, CN_COMMAND, nullptr, nullptr);
    Pump();
    EXPECT_EQ(BoxCloser::seen, 0) << "the failed export shows no message";
  }
  SetWidgetFormDataDialogs(nullptr);
  ::CloseHandle(held);
  EXPECT_EQ(Head(target, 64), "precious");
  ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  // The document still saves clean (the peers read the copy after the program).
  ASSERT_EQ(book->SaveCopyAs(L"widget-layer-bad-input.pdf"), 1);
}

TEST_F(FormDataTest, HighlightTogglesWithItsCheckMark) {
  struct Ui : CCmdUI {
    int checked = -1;
    void SetCheck(int check) override { checked = check; }
    void Enable(BOOL) override {}
  } ui;
  ui.m_nID = kHighlightFieldsCommand;
  const bool before = layer->IsHighlighting();
  layer->OnCmdMsg(kHighlightFieldsCommand, CN_COMMAND, nullptr, nullptr);
  EXPECT_NE(layer->IsHighlighting(), before);
  layer->OnUpdateHighlightFields(&ui);
  EXPECT_EQ(ui.checked, layer->IsHighlighting() ? 1 : 0);
  layer->OnCmdMsg(kHighlightFieldsCommand, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(layer->IsHighlighting(), before);
}

TEST_F(FormDataTest, AnEmptyRequiredFieldFlashesAndTakesTheFocusThenTheFormIsStoredAndFlattened) {
  EXPECT_EQ(layer->FindEmptyRequiredField(), kRequired);
  // Hidden, it stops nothing: the next required field does.
  editor->LockPage(1);
  const int flags = editor->GetAnnotFlagsByRef(kRequired, 0);
  editor->SetAnnotFlagsByRef(kRequired, 0, flags | 2);
  editor->UnlockPage();
  EXPECT_EQ(layer->FindEmptyRequiredField(), kMust);
  editor->LockPage(1);
  editor->SetAnnotFlagsByRef(kRequired, 0, flags);
  editor->UnlockPage();

  // The flash, watched from another thread while the command runs.
  std::vector<kvgui::Image> shots;
  std::atomic<bool> done{false};
  std::thread watch([&] {
    while (!done && shots.size() < 200) {
      shots.push_back(WindowPixels(host.m_hWnd));
      ::Sleep(15);
    }
  });
  const int fields = model->GetFieldCount();
  {
    struct Ui : CCmdUI {
      int enabled = -1;
      void Enable(BOOL on) override { enabled = on ? 1 : 0; }
    } ui;
    ui.m_nID = kSaveFormDataCommand;
    layer->OnUpdateSaveFormDataToDocument(&ui);
    EXPECT_EQ(ui.enabled, 1) << "a form the book may change";
  }
  EXPECT_EQ(layer->SaveFormDataToDocument(), 0);
  done = true;
  watch.join();
  EXPECT_EQ(model->GetFieldCount(), fields) << "nothing was flattened";
  EXPECT_FALSE(book->ReadPrivateData()) << "nothing was stored";
  EXPECT_EQ(layer->GetFocusedWidget(), kRequired);
  EXPECT_NE(layer->GetActiveEditor(), nullptr) << "its editor is open";

  // The pen's colours on the widget's frame, in that order.
  const RECT r = Client(kRequired);
  int firstOrange = -1, firstBlue = -1;
  for (size_t i = 0; i < shots.size(); ++i) {
    const uint32_t c = shots[i].At(r.left, (r.top + r.bottom) / 2);
    if (firstOrange < 0 && Near(c, 255, 200, 120, 8)) {
      firstOrange = (int)i;
      SaveShot(shots[i], L"flash-1");
    }
    if (firstOrange >= 0 && firstBlue < 0 && Near(c, 120, 200, 255, 8)) {
      firstBlue = (int)i;
      SaveShot(shots[i], L"flash-2");
    }
  }
  EXPECT_GE(firstOrange, 0) << shots.size() << " shots, " << std::hex <<
      [&] {
        std::string seen;
        for (auto& shot : shots) {
          char b[16];
          snprintf(b, sizeof b, " %06x", shot.At(r.left, (r.top + r.bottom) / 2));
          seen += b;
        }
        return seen;
      }() << " at " << std::dec
                            << r.left << "," << (r.top + r.bottom) / 2;
  EXPECT_GT(firstBlue, firstOrange);

  layer->EndEdit(true);
  ASSERT_EQ(model->SetFieldValue(model->FindFieldByWidget(kRequired), L"Filled in"), 1);
  ASSERT_EQ(model->SetButtonState(model->FindFieldByWidget(kMust), 0, 1), 1);
  book->SetModified(false);
  EXPECT_EQ(layer->SaveFormDataToDocument(), 1);
  EXPECT_EQ(model->GetFieldCount(), 0);
  EXPECT_TRUE(book->IsModified());
  std::unique_ptr<std::string> stored = book->ReadPrivateData();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u) << *stored;
  EXPECT_EQ(stored->find("<?xml", 1), std::string::npos) << "one declaration";
  EXPECT_NE(stored->find("Filled in"), std::string::npos) << *stored;
  Repaint();
  SaveShot(Shot(), L"flattened");
  // The fields no longer take clicks.
  EXPECT_EQ(layer->HitTestWidget(0, (r.left + r.right) / 2, (r.top + r.bottom) / 2), 0);
  // With no field left there is nothing to store: the command is greyed.
  struct Ui : CCmdUI {
    int enabled = -1;
    void Enable(BOOL on) override { enabled = on ? 1 : 0; }
  } ui;
  ui.m_nID = kSaveFormDataCommand;
  layer->OnUpdateSaveFormDataToDocument(&ui);
  EXPECT_EQ(ui.enabled, 0);
  ASSERT_EQ(book->SaveCopyAs(L"widget-layer-flattened.pdf"), 1);
}

}  // namespace

// The in-place editors over a form of their own.
class FieldEditorTest : public WidgetLayerTest {
protected:
  std::string Document() override { return EditorBook(); }
  void TypeChars(const std::wstring& text) {
    for (wchar_t c : text) ::SendMessageW(layer->GetActiveEditor()->m_hWnd, WM_CHAR, c, 0);
    Pump();
  }
  std::wstring WideValue(int objNum) {
    std::unique_ptr<ByteString> v(model->GetFieldValue(model->FindFieldByWidget(objNum)));
    std::unique_ptr<wchar_t[]> wide(pdfTextToNewWide(v.get()));
    return wide ? std::wstring(wide.get()) : std::wstring();
  }
  // Whether GDI's font for the description has a glyph for a Hangul syllable.
  static bool DrawsHangul(const TB_FontDesc& desc) {
    LOGFONTW lf = TB_LogFont(desc, -100);
    HFONT font = ::CreateFontIndirectW(&lf);
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, font);
    WORD glyph = 0xFFFF;
    ::GetGlyphIndicesW(dc, L"\uD64D", 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS);
    wchar_t face[LF_FACESIZE] = {};
    ::GetTextFaceW(dc, LF_FACESIZE, face);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::DeleteObject(font);
    return glyph != 0xFFFF && face[0];
  }
  bool Visible(int objNum) {
    editor->LockPage(1);
    PdfAnnot* annot = editor->GetAnnot(editor->FindAnnotByRef(objNum));
    const bool shown = annot && !(annot->flags & annotFlagFilteredOut);
    editor->UnlockPage();
    return shown;
  }
};

TEST_F(FieldEditorTest, FontSizesAndTheTurnedBox) {
  layer->FocusWidget(kAuto);
  TB_Edit* text = layer->GetTextEditor();
  ASSERT_TRUE(text && layer->GetActiveEditor() == text);
  // Automatic size, one line: as high as the box less a point at each side (28 points).
  EXPECT_EQ(text->content->NominalSize(), 280);
  EXPECT_EQ(text->content->logFont.face, u"KoPub돋움체 Medium");
  EXPECT_TRUE(DrawsHangul(text->content->logFont));
  EXPECT_EQ(text->content->layoutRect, (TB_Rect{0, 0, 1980, 280}));
  layer->FocusWidget(kMulti);
  EXPECT_EQ(text->content->NominalSize(), 120);
  EXPECT_FALSE(text->content->flags & TBF_SINGLELINE);
  layer->FocusWidget(kTurned);
  EXPECT_EQ(text->content->layoutRect, (TB_Rect{0, 0, 1980, 280}));
  EXPECT_EQ(text->geometry.quarterTurns, 1);
  SaveShot(Shot(), L"editor-turned");
}

TEST_F(FieldEditorTest, TypedTextIsCommittedOnceAndEscDropsIt) {
  layer->FocusWidget(kAuto);
  TypeChars(L"홍길동 3-2");
  SaveShot(Shot(), L"editor-typed");
  ::SendMessageW(layer->GetTextEditor()->m_hWnd, WM_CHAR, VK_RETURN, 0);  // ends a single line
  Pump();
  EXPECT_EQ(WideValue(kAuto), L"홍길동 3-2");
  EXPECT_TRUE(book->IsModified());
  ASSERT_EQ(host.edited.size(), 1u);
  EXPECT_EQ(host.edited[0], std::to_wstring(model->FindFieldByWidget(kAuto)) + L"|홍길동 3-2");
  EXPECT_EQ(layer->GetActiveEditor(), nullptr);
  // Esc drops what was typed.
  layer->FocusWidget(kMulti);
  TypeChars(L"gone");
  MSG esc = {layer->GetTextEditor()->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0};
  EXPECT_TRUE(layer->PreTranslateMessage(&esc));
  Pump();
  EXPECT_EQ(WideValue(kMulti), L"");
}

TEST_F(FieldEditorTest, AnUnchangedValueWritesNothingAndAClearFieldHidesItsAppearanceWhileEdited) {
  ASSERT_TRUE(Visible(kClear));
  layer->FocusWidget(kClear);
  EXPECT_EQ(layer->GetTextEditor()->GetText(), u"done");
  EXPECT_FALSE(Visible(kClear));
  SaveShot(Shot(), L"editor-clear");
  host.SetFocus();  // the editor loses the focus: code 213
  Pump();
  EXPECT_TRUE(Visible(kClear));
  EXPECT_EQ(WideValue(kClear), L"done");
  EXPECT_FALSE(book->IsModified());
}

TEST_F(FieldEditorTest, AComboShowsItsChoiceAndAListItsSelection) {
  layer->FocusWidget(kCombo);
  TB_Combo* combo = layer->GetComboEditor();
  ASSERT_TRUE(combo && layer->GetActiveEditor() == combo);
  EXPECT_EQ(combo->TB_Edit::GetText(), u"Banana");
  EXPECT_TRUE(combo->core.readOnly);
  EXPECT_EQ(combo->GetText(), u"b");
  ::SendMessageW(combo->m_hWnd, WM_KEYDOWN, VK_UP, 0);
  Pump();
  EXPECT_EQ(combo->GetText(), u"a");
  SaveShot(Shot(), L"editor-combo");
  host.SetFocus();
  Pump();
  EXPECT_EQ(WideValue(kCombo), L"a");

  layer->FocusWidget(kList);
  TB_List* list = layer->GetListEditor();
  ASSERT_TRUE(list && layer->GetActiveEditor() == list);
  EXPECT_EQ(list->model.Count(), 3);
  ::SendMessageW(list->m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
  ::SendMessageW(list->m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
  Pump();
  SaveShot(Shot(), L"editor-list");
  ::SendMessageW(list->m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
  Pump();
  int chosen[4] = {-1, -1, -1, -1};
  EXPECT_EQ(model->GetSelectedIndices(model->FindFieldByWidget(kList), chosen, 4), 1);
  EXPECT_EQ(chosen[0], 1);
}

// The widget layer over a quiz with the book's test manager.
class QuizLayerTest : public WidgetLayerTest {
protected:
  std::string Document() override { return QuizBook(); }
  TestChecker& Checker() { return static_cast<BookTestManager*>(book->GetTestManager())->Checker(); }
  TestObject* Test(int objNum) { return Checker().Find(objNum); }
  std::wstring Wide(const wchar_t* name) {
    std::unique_ptr<ByteString> v(model->GetFieldValue(Field(name)));
    std::unique_ptr<wchar_t[]> wide(pdfTextToNewWide(v.get()));
    return wide ? std::wstring(wide.get()) : std::wstring();
  }
};

// Questions on two pages and none on the third: TAVROTEST_1 (question 10, answer 11) on page 1,
// TAVROTEST_2 (12, 13) on page 2; beside them on page 1 the fields "TAVROTEST_FREE" (20) and
// "tavrotest_free" (21), filled, with no test object.
std::string TwoPageQuizBook() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 7 0 R] /Count 3 >>");
  f.object(3,
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [10 0 R 11 0 R 20 0 R 21 0 R] >>");
  f.object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [12 0 R 13 0 R] >>");
  f.object(7, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>");
  f.object(5,
           "<< /Fields [10 0 R 11 0 R 12 0 R 13 0 R 20 0 R 21 0 R] /DA (/Helv 10 Tf 0 g) "
           "/DR << /Font << /Helv 6 0 R >> >> >>");
  f.object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  auto box = [](const char* name, int page, const char* rect) {
    return "<< /Type /Annot /Subtype /Widget /P " + std::to_string(page) + " 0 R /F 4 /FT /Btn /T (" +
           std::string(name) + ") /Rect [" + rect +
           "] /AS /Off /AP << /N << /dog 30 0 R /Off 31 0 R >> >> /TAVROTEST_TYPE /Text >>";
  };
  auto text = [](const char* name, int page, const char* rect, const char* value) {
    return "<< /Type /Annot /Subtype /Widget /P " + std::to_string(page) + " 0 R /F 4 /FT /Tx /T (" +
           std::string(name) + ") /V (" + value + ") /Rect [" + rect + "] >>";
  };
  f.object(10, box("TAVROTEST_1.Q", 3, "20 250 40 270"));
  f.object(11, text("TAVROTEST_1.A", 3, "60 250 200 270", "cat"));
  f.object(12, box("TAVROTEST_2.Q", 4, "20 250 40 270"));
  f.object(13, text("TAVROTEST_2.A", 4, "60 250 200 270", "cat"));
  f.object(20, text("TAVROTEST_FREE", 3, "60 150 200 170", "free"));
  f.object(21, text("tavrotest_free", 3, "60 100 200 120", "kept"));
  const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 20 20]";
  f.stream(30, form, "0 0 1 rg 3 3 14 14 re f");
  f.stream(31, form, "0.8 0.8 0.8 rg 3 3 14 14 re f");
  return f.finishClassic("/Root 1 0 R");
}

// A spot-difference question TAVROTEST_7 (check box 10) whose answer field (30) has a spot on
// each picture (check boxes 11 and 12), and a line question TAVROTEST_8 (13) whose answer 14 has
// two destinations that overlap between 140 and 160; two plain text fields (15, 16); a colouring
// question TAVROTEST_9 (17) with its region 18 and the palettes ".COLOR" (19) and ".WIDTH" (23).
std::string TrackerBook() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3,
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R "
           "15 0 R 16 0 R 17 0 R 18 0 R 19 0 R 23 0 R] >>");
  f.object(
      5,
      "<< /Fields [10 0 R 30 0 R 13 0 R 14 0 R 15 0 R 16 0 R 17 0 R 18 0 R 19 0 R 23 0 R] /DA (/Helv 10 Tf "
      "0 g) /DR << /Font << /Helv 6 0 R >> >> >>");
  f.object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  const std::string look = "/AS /Off /AP << /N << /Yes 20 0 R /Off 21 0 R >> >>";
  auto widget = [](const std::string& entries, const char* rect) {
    return "<< /Type /Annot /Subtype /Widget /P 3 0 R /F 4 /Rect [" + std::string(rect) + "] " + entries +
           " >>";
  };
  f.object(10,
           widget("/FT /Btn /T (TAVROTEST_7.Q) /TAVROTEST_TYPE /SpotDifference " + look, "20 250 40 270"));
  f.object(30, "<< /FT /Btn /T (TAVROTEST_7.A) /TAVROTEST_TYPE /SpotDifference /Kids [11 0 R 12 0 R] >>");
  f.object(11, widget("/Parent 30 0 R " + look, "100 200 130 230"));
  f.object(12, widget("/Parent 30 0 R " + look, "200 200 230 230"));
  f.object(13, widget("/FT /Btn /T (TAVROTEST_8.Q) /TAVROTEST_TYPE /Line " + look, "20 150 40 170"));
  f.object(
      14, widget("/FT /Ch /T (TAVROTEST_8.A) /TAVROTEST_TYPE /Line /Opt [(a) (b)] "
                 "/TAVRO_LINE_DESTS [[100 50 160 110] [140 50 200 110]] /MK << /BC [0 0 1] >> /BS << /W 1 >>",
                 "20 60 60 100"));
  f.object(15, widget("/FT /Tx /T (plain1)", "250 10 290 30"));
  f.object(16, widget("/FT /Tx /T (plain2)", "250 40 290 60"));
  f.object(17, widget("/FT /Btn /T (TAVROTEST_9.Q) /TAVROTEST_TYPE /Coloring " + look, "20 280 30 290"));
  f.object(18, widget("/FT /Btn /Ff 65536 /T (TAVROTEST_9.A) /TAVROTEST_TYPE /Coloring", "150 240 240 290"));
  f.object(19, widget("/FT /Btn /T (TAVROTEST_9.COLOR) " + look, "250 250 270 270"));
  f.object(23, widget("/FT /Btn /T (TAVROTEST_9.WIDTH) " + look, "250 220 270 240"));
  const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 30 30]";
  f.stream(20, form, "0 0 1 rg 3 3 14 14 re f");
  f.stream(21, form, "");
  return f.finishClassic("/Root 1 0 R");
}

class TrackerTest : public QuizLayerTest {
protected:
  std::string Document() override { return TrackerBook(); }
  // A page point (PDF units) in the window's client coordinates.
  POINT At(double x, double y) {
    const double rect[4] = {x, y, x, y};
    RECT r = book->PageToViewRect(1, rect);
    return POINT{r.left, r.top};
  }
};

TEST_F(TrackerTest, ALineGoesToTheLastListedDestinationUnderTheMouseOrToNone) {
  TestObject* line = Test(14);
  ASSERT_TRUE(line && line->kind == TestObjectKind::Line);
  const int field = Field(L"TAVROTEST_8.A");
  const POINT box = At(40, 80);
  // Released where only the first destination lies: "a".
  EXPECT_TRUE(Click(box, {At(80, 80), At(110, 80)}));
  EXPECT_EQ(line->selectedLine, 0);
  EXPECT_EQ(model->GetSelectedIndex(field), 0);
  EXPECT_TRUE(book->IsModified());
  // In the overlap the one listed last wins; the line is seen while the button is down.
  host.shots.clear();
  EXPECT_TRUE(Click(box, {At(120, 80), At(150, 80)}, true));
  ASSERT_EQ(host.shots.size(), 2u);
  SaveShot(host.shots[1], L"line-dragged");
  // The line runs from the box's centre to the second destination's centre (170, 80): its
  // middle is drawn, in the XOR of the hatched pen over white.
  const POINT middle = At(105, 80);
  int marked = 0;
  for (int dy = -3; dy <= 3; ++dy) marked += host.shots[1].At(middle.x, middle.y + dy) != 0xFFFFFF ? 1 : 0;
  EXPECT_GT(marked, 0) << "no line between the box and the destination";
  EXPECT_EQ(line->selectedLine, 1);
  EXPECT_EQ(model->GetSelectedIndex(field), 1);
  EXPECT_EQ(Wide(L"TAVROTEST_8.A"), L"b");
  // Released outside every destination: no selection is stored.
  EXPECT_TRUE(Click(box, {At(150, 200), At(250, 250)}));
  EXPECT_EQ(line->selectedLine, -1);
  EXPECT_EQ(model->GetSelectedIndex(field), -1);
  EXPECT_EQ(layer->GetActiveEditor(), nullptr) << "a line answer opens no list";
}

TEST_F(TrackerTest, ASpotReleasedOverItIsFoundOnBothPicturesWithItsQuestion) {
  TestObject* spot = Test(11);
  ASSERT_TRUE(spot && spot->kind == TestObjectKind::SpotDifference);
  // Pressed on the spot but released outside: nothing.
  EXPECT_TRUE(Click(At(115, 215), {At(150, 215), At(170, 250)}));
  EXPECT_EQ(spot->markState, -1);
  EXPECT_FALSE(On(11));
  // Released over it: both pictures' spots and the question are found.
  EXPECT_TRUE(Click(At(115, 215), {At(120, 220)}));
  EXPECT_EQ(spot->markState, 1);
  EXPECT_EQ(Test(12)->markState, 1);
  EXPECT_EQ(Test(10)->markState, 1);
  EXPECT_TRUE(On(11) && On(12) && On(10));
  EXPECT_TRUE(book->IsModified());
  // Drawn into the page: each picture's spot ringed in the found pen (blue over white), the
  // question's found spot filled in its found colour (black: it names none).
  Repaint();
  const kvgui::Image found = Shot();
  SaveShot(found, L"spot-found");
  for (int num : {11, 12}) {
    const RECT r = Client(num);
    int blue = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) blue += Near(found.At(x, y), 55, 55, 255, 40) ? 1 : 0;
    EXPECT_GT(blue, 20) << "no found ring on widget " << num;
  }
  const RECT q = Client(10);
  EXPECT_TRUE(Near(found.At((q.left + q.right) / 2, (q.top + q.bottom) / 2), 0, 0, 0, 40));
  // Found again after a rescan, from the check boxes.
  book->GetTestManager()->ScanFields();
  EXPECT_EQ(Test(11)->markState, 1);
  EXPECT_EQ(Test(12)->markState, 1);
  EXPECT_EQ(Test(10)->markState, 1);
}

TEST_F(TrackerTest, AColouringRegionAnnouncesItselfAndItsPalettes) {
  TestObject* region = Test(18);
  ASSERT_TRUE(region && region->kind == TestObjectKind::Coloring);
  host.codes.clear();
  host.values.clear();
  EXPECT_TRUE(Click(At(195, 265)));
  std::vector<LPARAM> announced;
  for (size_t i = 0; i < host.codes.size(); ++i)
    if (host.codes[i] == kWidgetColoring) announced.push_back(host.values[i]);
  EXPECT_EQ(announced, (std::vector<LPARAM>{18, 19, 23}));
  EXPECT_EQ(layer->GetActiveEditor(), nullptr);
  // A palette button under the point is switched on (once) and announced each time.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(layer->ClickColoring(region, At(260, 230)), 1);
    EXPECT_TRUE(On(23));
  }
  EXPECT_EQ(layer->ClickColoring(region, At(100, 20)), 0) << "neither the region nor a palette";
}

class AnswersTest : public QuizLayerTest {
protected:
  std::string Document() override { return TwoPageQuizBook(); }
};

TEST_F(AnswersTest, CheckingTakesTheCurrentPageOnlyAndFlushesWhenItCheckedSomething) {
  ASSERT_TRUE(Test(10) && Test(12));
  book->GoToPage(3, false);
  editor->ClearChanges();
  editor->AddAnnotChangeRecord(3, 1, 10, 10, 20, 20);
  layer->OnCmdMsg(kCheckAnswersCommand, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(editor->GetChangeCount(), 1) << "a page without questions flushes nothing";
  book->GoToPage(1, false);
  layer->OnCmdMsg(kCheckAnswersCommand, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(Test(10)->markState, 0) << "answered wrongly";
  EXPECT_EQ(Test(12)->markState, -1) << "another page's question is not checked";
  EXPECT_EQ(editor->GetChangeCount(), 0) << "flushed";
  EXPECT_FALSE(book->IsModified());
}

TEST_F(AnswersTest, AnOpenEditorCommitsBeforeTheQuestionsAreChecked) {
  book->GoToPage(1, false);
  ASSERT_EQ(model->SetFieldValue(Field(L"TAVROTEST_1.A"), L""), 1);
  layer->FocusWidget(11);
  ASSERT_NE(layer->GetTextEditor(), nullptr);
  ASSERT_EQ(layer->GetActiveEditor(), layer->GetTextEditor());
  ::SendMessageW(layer->GetTextEditor()->m_hWnd, WM_SETFOCUS, 0, 0);
  for (wchar_t c : std::wstring(L"dog")) ::SendMessageW(layer->GetTextEditor()->m_hWnd, WM_CHAR, c, 0);
  Pump();
  layer->OnCmdMsg(kCheckAnswersCommand, CN_COMMAND, nullptr, nullptr);
  Pump();
  EXPECT_EQ(Wide(L"TAVROTEST_1.A"), L"dog") << "the typed answer was committed";
  EXPECT_EQ(Test(10)->markState, 1) << "and checked as the right one";
}

TEST_F(AnswersTest, ClearingEmptiesTheQuestionsAndTheTestFieldsOfThePage) {
  book->GoToPage(1, false);
  layer->OnCmdMsg(kCheckAnswersCommand, CN_COMMAND, nullptr, nullptr);
  ASSERT_EQ(Test(10)->markState, 0);
  book->SetModified(false);
  layer->OnCmdMsg(kClearAnswersCommand, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(Test(10)->markState, -1);
  EXPECT_EQ(Wide(L"TAVROTEST_1.A"), L"");
  EXPECT_EQ(Wide(L"TAVROTEST_FREE"), L"");
  EXPECT_EQ(Wide(L"tavrotest_free"), L"kept") << "the prefix counts in capitals only";
  EXPECT_EQ(Wide(L"TAVROTEST_2.A"), L"cat") << "another page";
  EXPECT_TRUE(book->IsModified());
  EXPECT_EQ(editor->GetChangeCount(), 0);
}

TEST_F(QuizLayerTest, AClickOnAQuestionFillsInOrChecksIt) {
  ASSERT_NE(Test(10), nullptr);
  // Unanswered: a click fills in the correct answer (the question shows correct answers).
  EXPECT_TRUE(Click(Centre(10)));
  EXPECT_EQ(Wide(L"TAVROTEST_1.A"), L"dog");
  EXPECT_TRUE(book->IsModified());
  EXPECT_EQ(layer->GetActiveEditor(), nullptr) << "a question opens no editor";
  // Answered wrongly: a click checks it, the answer box shows what was expected.
  model->SetFieldValue(Field(L"TAVROTEST_1.A"), L"cat");
  EXPECT_TRUE(Click(Centre(10)));
  EXPECT_EQ(Test(10)->markState, 0);
  EXPECT_EQ(Test(11)->answerText, L"dog");
  // A click on the answer box takes the question's marks away and opens the box's editor.
  EXPECT_TRUE(Click(Centre(11)));
  EXPECT_EQ(Test(10)->markState, -1);
  EXPECT_EQ(Test(11)->answerText, L"");
  EXPECT_NE(layer->GetActiveEditor(), nullptr);
  layer->EndEdit(true);
  model->SetFieldValue(Field(L"TAVROTEST_1.A"), L" Dog");
  EXPECT_TRUE(Click(Centre(10)));
  EXPECT_EQ(Test(10)->markState, 1);
  // A question that does not check on click is no widget to the pointer; its answer still is.
  Test(15)->checkOnClick = 0;
  const POINT origin = book->GetBookView()->GetOrigin();
  auto hit = [&](int objNum) {
    return layer->HitTestWidget(0, Centre(objNum).x + origin.x, Centre(objNum).y + origin.y);
  };
  EXPECT_EQ(hit(15), 0);
  EXPECT_EQ(hit(16), 16);
  EXPECT_EQ(hit(17), 17);
}

TEST_F(QuizLayerTest, AnAutoCheckedQuestionIsCheckedWhenItsAnswerToggles) {
  EXPECT_EQ(Test(12)->autoCheckAnswer, 1);
  EXPECT_TRUE(Click(Centre(14)));  // box y: wrong
  EXPECT_TRUE(On(14));
  EXPECT_EQ(Test(12)->markState, 0);
  EXPECT_EQ(Test(13)->markState, 1) << "the box to tick";
  EXPECT_TRUE(Click(Centre(14)));  // y off
  EXPECT_TRUE(Click(Centre(13)));  // x on: right
  EXPECT_EQ(Test(12)->markState, 1);
  EXPECT_EQ(Test(13)->markState, -1);
  Repaint();
  SaveShot(Shot(), L"quiz");
}

TEST_F(QuizLayerTest, ASetScoreScriptMarksEveryWidgetOfTheQuestion) {
  LinkMediaExecute script(new ByteString("tavro_qa_set_score(1)"), 10, 0);
  EXPECT_EQ(layer->OnViewNotify(kWidgetHostAction, reinterpret_cast<LPARAM>(&script)), 1);
  EXPECT_EQ(Test(10)->markState, 1);
  LinkMediaExecute zero(new ByteString("tavro_qa_set_score(0)"), 10, 0);
  layer->OnViewNotify(kWidgetHostAction, reinterpret_cast<LPARAM>(&zero));
  EXPECT_EQ(Test(10)->markState, 0);
  // Aimed at an answer, or at no test widget: the code is taken, no mark changes.
  LinkMediaExecute answer(new ByteString("tavro_qa_set_score(1)"), 11, 0);
  EXPECT_EQ(layer->OnViewNotify(kWidgetHostAction, reinterpret_cast<LPARAM>(&answer)), 1);
  EXPECT_EQ(Test(11)->markState, -1);
  // Activation (code 18) of a Text answer shows the correct answer, and again takes it back.
  EXPECT_EQ(layer->OnViewNotify(kWidgetActivate, 11), 1);
  EXPECT_EQ(Wide(L"TAVROTEST_1.A"), L"dog");
  EXPECT_EQ(layer->OnViewNotify(kWidgetActivate, 11), 1);
  EXPECT_EQ(Wide(L"TAVROTEST_1.A"), L"");
}

// The marks drawn into the page images: a wrong question's cross with the expected answer in red
// in its box, then a right question's ring (a hole in the middle) and no expected text.
TEST_F(QuizLayerTest, MarksAreDrawnIntoThePage) {
  auto reddish = [](uint32_t c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r > 150 && r > g + 60 && r > b + 60;
  };
  auto reds = [&](const kvgui::Image& image, RECT r) {
    int n = 0;
    for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, image.height); ++y)
      for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, image.width); ++x)
        n += reddish(image.At(x, y));
    return n;
  };
  model->SetFieldValue(Field(L"TAVROTEST_1.A"), L"cat");
  const kvgui::Image before = (Repaint(), Shot());
  EXPECT_EQ(reds(before, Client(10)), 0);
  EXPECT_TRUE(Click(Centre(10)));
  Repaint();
  const kvgui::Image wrong = Shot();
  SaveShot(wrong, L"quiz-wrong");
  EXPECT_GT(reds(wrong, Client(10)), 20) << "the cross";
  EXPECT_TRUE(reddish(wrong.At(Centre(10).x, Centre(10).y))) << "the cross's middle";
  EXPECT_GT(reds(wrong, Client(11)), 10) << "the expected answer";
  model->SetFieldValue(Field(L"TAVROTEST_1.A"), L"dog");
  EXPECT_TRUE(Click(Centre(10)));
  Repaint();
  const kvgui::Image right = Shot();
  SaveShot(right, L"quiz-right");
  EXPECT_GT(reds(right, Client(10)), 20) << "the ring";
  EXPECT_FALSE(reddish(right.At(Centre(10).x, Centre(10).y))) << "the ring's hole";
  EXPECT_EQ(reds(right, Client(11)), 0) << "no expected answer once right";
}

// The marks are read on rendering threads while the main thread rescans and checks: workers draw
// the page's marks into bitmaps without a pause while the manager is cleared, scanned and its
// questions checked a hundred times. Nothing may crash, and the last drawing shows the last marks.
TEST_F(QuizLayerTest, RenderingThreadsDrawWhileTheMainThreadRescans) {
  auto* manager = static_cast<BookTestManager*>(book->GetTestManager());
  model->SetFieldValue(Field(L"TAVROTEST_1.A"), L"cat");
  std::atomic<bool> stop{false};
  std::atomic<int> drawn{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < 3; ++w)
    workers.emplace_back([&] {
      while (!stop) {
        Gdiplus::GpBitmap* native = nullptr;
        Gdiplus::DllExports::GdipCreateBitmapFromScan0(300, 300, 0, PixelFormat32bppARGB, nullptr, &native);
        manager->DrawTestMarks(native, 1, 0, 0, 300, 300, 72);
        Gdiplus::DllExports::GdipDisposeImage(native);
        ++drawn;
      }
    });
  for (int round = 0; round < 100; ++round) {
    manager->Clear();
    manager->ScanFields();
    auto hold = manager->Hold();
    manager->Checker().CheckAnswer(manager->Checker().Find(10), true);
  }
  stop = true;
  for (std::thread& t : workers) t.join();
  EXPECT_GT(drawn.load(), 0);
  EXPECT_EQ(manager->Checker().Find(10)->markState, 0);
}

// With the mark pictures (here plain green for right, magenta for wrong) a question's mark is the
// picture stretched into its rectangle, and only there.
TEST_F(QuizLayerTest, MarkPicturesFillTheQuestionsRectangle) {
  auto plain = [](Gdiplus::ARGB colour) {
    Gdiplus::GpBitmap* bitmap = nullptr;
    Gdiplus::DllExports::GdipCreateBitmapFromScan0(40, 30, 0, PixelFormat32bppARGB, nullptr, &bitmap);
    Gdiplus::GpGraphics* g = nullptr;
    Gdiplus::DllExports::GdipGetImageGraphicsContext(bitmap, &g);
    Gdiplus::DllExports::GdipGraphicsClear(g, colour);
    Gdiplus::DllExports::GdipDeleteGraphics(g);
    return bitmap;
  };
  auto* manager = static_cast<BookTestManager*>(book->GetTestManager());
  manager->SetMarkPictures(plain(0xFF00C800), plain(0xFFFF00FF));
  auto share = [](const kvgui::Image& image, RECT r, uint32_t rgb) {
    return 1.0 - kvgui::MismatchShare(image, r, rgb, 24);
  };
  model->SetFieldValue(Field(L"TAVROTEST_1.A"), L"cat");
  EXPECT_TRUE(Click(Centre(10)));
  Repaint();
  kvgui::Image shot = Shot();
  RECT inside = Client(10);
  ::InflateRect(&inside, -2, -2);
  EXPECT_GT(share(shot, inside, kvgui::Rgb(255, 0, 255)), 0.9) << "the wrong picture";
  RECT beside = Client(10);
  ::OffsetRect(&beside, 0, beside.bottom - beside.top + 4);
  EXPECT_EQ(share(shot, beside, kvgui::Rgb(255, 0, 255)), 0) << "only in the rectangle";
  model->SetFieldValue(Field(L"TAVROTEST_1.A"), L"dog");
  EXPECT_TRUE(Click(Centre(10)));
  Repaint();
  shot = Shot();
  SaveShot(shot, L"quiz-pictures");
  EXPECT_GT(share(shot, inside, kvgui::Rgb(0, 200, 0)), 0.9) << "the right picture";
}

// A page's marks drawn into two slices (the upper and the lower part of the page, split through a
// mark) and stitched give the same pixels as the marks drawn into the whole page.
TEST_F(QuizLayerTest, MarksInSlicesStitchToTheWholePage) {
  auto* manager = static_cast<BookTestManager*>(book->GetTestManager());
  model->SetFieldValue(Field(L"TAVROTEST_1.A"), L"cat");
  {
    auto hold = manager->Hold();
    manager->Checker().CheckAnswer(manager->Checker().Find(10), true);
  }
  namespace gp = Gdiplus::DllExports;
  const int width = 400, height = 400, split = 53;  // 300 points at 96 dpi; the split crosses question 1
  auto blank = [](int w, int h) {
    Gdiplus::GpBitmap* bitmap = nullptr;
    gp::GdipCreateBitmapFromScan0(w, h, 0, PixelFormat24bppRGB, nullptr, &bitmap);
    Gdiplus::GpGraphics* g = nullptr;
    gp::GdipGetImageGraphicsContext(bitmap, &g);
    gp::GdipGraphicsClear(g, 0xFFFFFFFF);
    gp::GdipDeleteGraphics(g);
    return bitmap;
  };
  auto pixel = [](Gdiplus::GpBitmap* bitmap, int x, int y) {
    Gdiplus::ARGB c = 0;
    gp::GdipBitmapGetPixel(bitmap, x, y, &c);
    return c;
  };
  Gdiplus::GpBitmap* whole = blank(width, height);
  Gdiplus::GpBitmap* upper = blank(width, split);
  Gdiplus::GpBitmap* lower = blank(width, height - split);
  manager->DrawTestMarks(whole, 1, 0, 0, width, height, 96);
  manager->DrawTestMarks(upper, 1, 0, 0, width, split, 96);
  manager->DrawTestMarks(lower, 1, 0, split, width, height, 96);
  int differ = 0, marked = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Gdiplus::ARGB w = pixel(whole, x, y);
      differ += w != (y < split ? pixel(upper, x, y) : pixel(lower, x, y - split));
      marked += w != 0xFFFFFFFF;
    }
  EXPECT_GT(marked, 50) << "the cross and the expected text";
  EXPECT_EQ(differ, 0);
  for (Gdiplus::GpBitmap* b : {whole, upper, lower}) gp::GdipDisposeImage(b);
}

// A line answer shows the line drawn to the chosen destination in its own colour and, once checked
// wrong, the expected line to the right one in red.
TEST_F(QuizLayerTest, ALineAnswerShowsItsLineAndTheExpectedOne) {
  TestObject* answer = Test(19);
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->kind, TestObjectKind::Line);
  EXPECT_EQ(answer->selectedLine, 0);
  ASSERT_EQ(answer->dests.size(), 2u);
  EXPECT_EQ(answer->lineWidth, 1);
  EXPECT_EQ(answer->lineColor, 0xFF0000u) << "blue as red | green << 8 | blue << 16";
  auto at = [&](double x, double y) {
    const double p[4] = {x, y, x, y};
    const RECT r = book->PageToViewRect(1, p);
    return POINT{r.left, r.top};
  };
  auto around = [](const kvgui::Image& image, POINT p, auto test) {
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx)
        if (test(image.At(p.x + dx, p.y + dy))) return true;
    return false;
  };
  auto blue = [](uint32_t c) { return (c & 0xFF) > 150 && ((c >> 16) & 0xFF) < 100; };
  auto red = [](uint32_t c) {
    return ((c >> 16) & 0xFF) > 150 && ((c >> 8) & 0xFF) < 120 && (c & 0xFF) < 120;
  };
  Repaint();
  kvgui::Image image = Shot();
  // The user's line from the box's middle (70, 50) to "cat" (110, 20): its middle (90, 35).
  EXPECT_TRUE(around(image, at(90, 35), blue)) << "the line drawn";
  EXPECT_FALSE(around(image, at(170, 62.5), red));
  EXPECT_TRUE(Click(Centre(18)));
  Repaint();
  image = Shot();
  SaveShot(image, L"quiz-lines");
  EXPECT_EQ(answer->markState, 1) << "the expected destination";
  // The expected line from (70, 50) to "dog" (270, 70): its middle (170, 60).
  EXPECT_TRUE(around(image, at(170, 60), red)) << "the expected line";
  EXPECT_TRUE(around(image, at(90, 35), blue));
}
