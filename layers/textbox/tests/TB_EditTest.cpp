// The in-place text editor under Wine: a host window with an editor over a box, typed at through
// the GUI harness (SendInput), its clipboard commands, the input method's seam, the scroll bar of
// an overflowing text and the hit test beside a frame, its text drawn with GDI+ in its own faces;
// and GDI's widths of NanumGothic beside FreeType's. Screenshots go to the harness's folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <imm.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "GuiHarness.h"
#include "layers/textbox/TB_Edit.h"
#include "layers/textbox/TB_FreeTypeMeasurer.h"
#include "platform/mfc/window/CPaintDC.h"

namespace {

std::wstring Wide(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }
std::u16string U16(const std::wstring& s) { return std::u16string(s.begin(), s.end()); }

// The page the editor lies on: white, recording the editors' notifications.
class CEditHost : public CWnd {
public:
  bool Make() {
    return CreateEx(0, nullptr, L"text box host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 520, 400,
                    nullptr, nullptr) != FALSE;
  }
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    ::FillRect(dc.m_hDC, &client, (HBRUSH)::GetStockObject(WHITE_BRUSH));
    // The owner's frame around the box, as the layers draw it.
    RECT box = {40, 40, 440, 120};
    ::FrameRect(dc.m_hDC, &box, (HBRUSH)::GetStockObject(GRAY_BRUSH));
  }
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg LRESULT OnNotify(WPARAM code, LPARAM) {
    codes.push_back(code);
    return 0;
  }
  std::vector<WPARAM> codes;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CEditHost, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_MESSAGE(kTextBoxNotify, OnNotify)
END_MESSAGE_MAP()

// Strings a test hands to the editor as if the input method had them.
class FakeIme : public TB_ImeSource {
public:
  bool Read(HWND, DWORD kind, std::u16string* out) override {
    *out = kind == GCS_RESULTSTR ? result : composition;
    return !out->empty();
  }
  void Complete(HWND) override { ++completed; }
  std::u16string composition, result;
  int completed = 0;
};

void Pump(CWnd* editor, DWORD ms = 60) {
  DWORD end = ::GetTickCount() + ms;
  do {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (editor && msg.hwnd == editor->m_hWnd && editor->PreTranslateMessage(&msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::Sleep(5);
  } while ((LONG)(::GetTickCount() - end) < 0);
}

std::wstring Clipboard() {
  std::wstring s;
  if (!::OpenClipboard(nullptr)) return s;
  if (HANDLE h = ::GetClipboardData(CF_UNICODETEXT)) {
    s = (const wchar_t*)::GlobalLock(h);
    ::GlobalUnlock(h);
  }
  ::CloseClipboard();
  return s;
}

void SetClipboard(const std::wstring& s) {
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, (s.size() + 1) * 2);
  memcpy(::GlobalLock(h), s.c_str(), (s.size() + 1) * 2);
  ::GlobalUnlock(h);
  ::SetClipboardData(CF_UNICODETEXT, h);
  ::CloseClipboard();
}

std::wstring FontFile() { return kvgui::BesideThisProgram(L"NanumGothic.ttf"); }

TB_FontDesc Nanum(int height) {
  TB_FontDesc f;
  f.face = u"NanumGothic";
  f.height = height;
  f.charSet = HANGUL_CHARSET;
  return f;
}

class TextBoxTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    fonts = ::AddFontResourceExW(FontFile().c_str(), FR_PRIVATE, nullptr);
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiplus, &input, nullptr);
  }
  static void TearDownTestSuite() { Gdiplus::GdiplusShutdown(gdiplus); }

  void SetUp() override {
    ASSERT_TRUE(host.Make());
    Pump(nullptr);
  }
  void TearDown() override {
    delete editor;
    editor = nullptr;
    host.DestroyWindow();
  }

  // An editor over the box (40, 40)-(440, 120) of a 2000 x 400 tenths-of-a-point field.
  void Open(uint32_t flags, bool focus = true) {
    TB_FontDesc font = Nanum(-120);
    editor = new TB_Edit(&font, flags);
    editor->ime = &ime;
    ASSERT_TRUE(editor->CreateEditor(&host, {40, 40, 440, 120}));
    editor->SetText(u"");
    editor->Layout({0, 0, 2000, 400});
    editor->SetPageRect({40, 40, 440, 120});
    ::MoveWindow(editor->m_hWnd, 40, 40, 400, 80, TRUE);
    ::ShowWindow(editor->m_hWnd, SW_SHOW);
    if (focus) {
      ::SetForegroundWindow(host.m_hWnd);
      ::SetFocus(editor->m_hWnd);
    }
    Pump(editor);
  }
  std::u16string Text() { return editor->GetText(); }
  void Type(const std::wstring& s) {
    kvgui::TypeText(s);
    Pump(editor, 150);
  }
  void Key(WORD vk, bool shift = false, bool ctrl = false) {
    kvgui::KeyChord(vk, shift, ctrl, false);
    Pump(editor, 100);
  }
  void Shot(const wchar_t* name) {
    host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump(editor, 100);
    kvgui::Image image;
    ASSERT_TRUE(kvgui::Capture(host.m_hWnd, true, image));
    kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\textbox-" + name + L".png");
  }
  int Count(WPARAM code) const {
    int n = 0;
    for (WPARAM c : host.codes) n += c == code;
    return n;
  }

  // The dark pixels of the box (40, 40)-(440, 120) as the screen shows it, and their extent.
  int Ink(RECT* extent) {
    host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump(editor, 150);
    kvgui::Image image;
    if (!kvgui::Capture(host.m_hWnd, true, image)) return -1;
    int n = 0;
    *extent = RECT{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = 42; y < 118; ++y)
      for (int x = 42; x < 438; ++x) {
        const uint32_t c = image.At(x, y);
        if (((c >> 16) & 0xFF) > 110 || ((c >> 8) & 0xFF) > 110 || (c & 0xFF) > 110) continue;
        ++n;
        *extent = RECT{std::min<LONG>(extent->left, x), std::min<LONG>(extent->top, y),
                       std::max<LONG>(extent->right, x + 1), std::max<LONG>(extent->bottom, y + 1)};
      }
    return n;
  }

  static int fonts;
  static ULONG_PTR gdiplus;
  CEditHost host;
  TB_Edit* editor = nullptr;
  FakeIme ime;
};

int TextBoxTest::fonts = 0;
ULONG_PTR TextBoxTest::gdiplus = 0;

}  // namespace

TEST_F(TextBoxTest, TheFontFileGivesAHangulFaceAndGdiAndFreeTypeAgree) {
  ASSERT_GT(fonts, 0) << "NanumGothic.ttf beside the test program";
  TB_GdiMeasurer gdi;
  ASSERT_TRUE(gdi.SelectFont(Nanum(-120)));
  EXPECT_EQ(gdi.FaceName(), u"NanumGothic");
  std::string path;
  for (wchar_t c : FontFile()) path.push_back((char)c);
  TB_FreeTypeMeasurer ft(path);
  ASSERT_TRUE(ft.IsOpen());
  for (char16_t c : std::u16string(u"Aa Wi.,(3-2)홍길동가힣다람쥐")) {
    EXPECT_NEAR(gdi.CharWidth(c), ft.CharWidth(c), 1) << (int)c;
  }
  TB_Metrics a = gdi.Metrics(), b = ft.Metrics();
  EXPECT_NEAR(a.ascent, b.ascent, 1);
  EXPECT_NEAR(a.descent, b.descent, 1);
  // The same sentence wraps at the same characters under both.
  std::u16string sentence = u"다람쥐 헌 쳇바퀴에 타고파, 홍길동 3-2반 학생입니다.";
  TB_FontDesc font = Nanum(-120);
  TB_Text one(&gdi, 0, &font, 0, 0, 1500, 5000), two(&ft, 0, &font, 0, 0, 1500, 5000);
  one.SetText(sentence);
  two.SetText(sentence);
  ASSERT_GT(one.blocks[0]->lines.size(), 1u);
  ASSERT_EQ(one.blocks[0]->lines.size(), two.blocks[0]->lines.size());
  for (size_t i = 0; i < one.blocks[0]->lines.size(); ++i)
    EXPECT_EQ(one.blocks[0]->lines[i]->first, two.blocks[0]->lines[i]->first) << i;
}

TEST_F(TextBoxTest, TypingHangulAndTheEditingKeys) {
  Open(TBF_SINGLELINE);
  Type(L"홍길동 3-2");
  EXPECT_EQ(Text(), u"홍길동 3-2");
  Shot(L"typed");
  Key(VK_BACK);
  EXPECT_EQ(Text(), u"홍길동 3-");
  Key(VK_HOME);
  Key(VK_DELETE);
  EXPECT_EQ(Text(), u"길동 3-");
  Key(VK_END);
  Type(L"1");
  EXPECT_EQ(Text(), u"길동 3-1");
  Key(VK_HOME, false, true);
  Type(L"김");
  Key(VK_END, true, true);  // Ctrl+Shift+End selects to the end
  Type(L"!");
  EXPECT_EQ(Text(), u"김!");
  // Ctrl+Z undoes one step at a time, Ctrl+Shift+Z redoes.
  Key('Z', false, true);
  EXPECT_EQ(Text(), u"김길동 3-1");
  Key('Z', true, true);
  EXPECT_EQ(Text(), u"김!");
  // Enter in a single line ends the edit and inserts nothing.
  host.codes.clear();
  Key(VK_RETURN);
  EXPECT_EQ(Text(), u"김!");
  EXPECT_EQ(Count(kTextBoxEditEnded), 1);
}

TEST_F(TextBoxTest, EnterEscAndTheLimits) {
  Open(0);
  Type(L"ab");
  Key(VK_RETURN);
  Type(L"cd");
  EXPECT_EQ(Text(), u"ab\ncd");
  host.codes.clear();
  Key(VK_ESCAPE);
  EXPECT_EQ(Count(kTextBoxEditEnded), 1);
  EXPECT_TRUE(editor->core.readOnly);
  Type(L"zz");
  EXPECT_EQ(Text(), u"ab\ncd");

  delete editor;
  editor = nullptr;
  Open(0);
  editor->core.maxLength = 4;
  Type(L"abcdef");
  EXPECT_EQ(Text(), u"abcd");
  Key(VK_BACK);
  SetClipboard(L"xyz");
  Key('V', false, true);
  EXPECT_EQ(Text(), u"abc");  // dropped whole
  SetClipboard(L"x");
  Key(VK_INSERT, true, false);
  EXPECT_EQ(Text(), u"abcx");
}

TEST_F(TextBoxTest, ClipboardCommands) {
  Open(0);
  SetClipboard(L"one\r\ntwo");
  Key('V', false, true);
  EXPECT_EQ(Text(), u"one\ntwo");
  // Shift+Delete cuts the selection once.
  Key(VK_HOME, true, false);
  EXPECT_EQ(editor->core.SelectedText(), u"two");
  Key(VK_DELETE, true, false);
  EXPECT_EQ(Text(), u"one\n");
  EXPECT_EQ(Clipboard(), L"two");
  Key(VK_DELETE, true, false);
  EXPECT_EQ(Text(), u"one\n");
  // A password box copies asterisks.
  editor->content->password = true;
  editor->SetText(u"secret");
  Key('A', false, true);
  Key('C', false, true);
  EXPECT_EQ(Clipboard(), L"******");
  Shot(L"password");
  // A clipboard text with a NUL in it ends there; a huge one goes in whole or not at all.
  editor->content->password = false;
  editor->SetText(u"");
  SetClipboard(std::wstring(5000000, L'w'));
  editor->core.maxLength = 100;
  Key('V', false, true);
  EXPECT_EQ(Text(), u"");
}

TEST_F(TextBoxTest, MouseSelection) {
  Open(0);
  editor->SetText(u"abcdef ghij");
  Pump(editor);
  // A double click selects all.
  ::SendMessageW(editor->m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10));
  Pump(editor);
  EXPECT_EQ(editor->core.SelectedText(), u"abcdef ghij");
  // A click places the caret; Shift+click extends from the anchor.
  TB_Rect c2 = editor->ContentToWindow(editor->content->CharRect(2));
  TB_Rect c5 = editor->ContentToWindow(editor->content->CharRect(5));
  kvgui::Click(editor->m_hWnd, {c2.left + 1, (c2.top + c2.bottom) / 2});
  Pump(editor, 100);
  EXPECT_EQ(editor->content->caret, 2);
  BYTE keys[256];
  ::GetKeyboardState(keys);
  keys[VK_SHIFT] = 0x80;
  ::SetKeyboardState(keys);
  // The press tracks the mouse until the release, which is waiting for it.
  ::PostMessageW(editor->m_hWnd, WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(c5.left + 1, c5.top + 2));
  ::SendMessageW(editor->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(c5.left + 1, c5.top + 2));
  keys[VK_SHIFT] = 0;
  ::SetKeyboardState(keys);
  EXPECT_EQ(editor->core.SelectedText(), u"cde");
  EXPECT_EQ(::GetCapture(), nullptr);
  Shot(L"selection");
  // A drag selects from the press to the pointer, passing the start too; no band is drawn.
  TB_Rect c1 = editor->ContentToWindow(editor->content->CharRect(1));
  TB_Rect c8 = editor->ContentToWindow(editor->content->CharRect(8));
  const int y = (c1.top + c1.bottom) / 2;
  ASSERT_TRUE(kvgui::Drag(editor->m_hWnd, {c8.left + 1, y}, {c1.left + 1, y}));
  Pump(editor, 200);
  EXPECT_EQ(editor->content->anchor, 8);
  EXPECT_EQ(editor->content->caret, 1);
  EXPECT_EQ(editor->core.SelectedText(), u"bcdef g");
  EXPECT_FALSE(editor->tracking);
}

TEST_F(TextBoxTest, TheInputMethodSeam) {
  Open(0);
  Type(L"a");
  ime.composition = u"ㅎ";
  ::SendMessageW(editor->m_hWnd, WM_IME_COMPOSITION, 0, GCS_COMPSTR);
  EXPECT_EQ(Text(), u"aㅎ");
  EXPECT_EQ(editor->core.SelectedText(), u"ㅎ");
  ime.composition = u"호";
  ::SendMessageW(editor->m_hWnd, WM_IME_COMPOSITION, 0, GCS_COMPSTR);
  ime.composition = u"홍";
  ::SendMessageW(editor->m_hWnd, WM_IME_COMPOSITION, 0, GCS_COMPSTR);
  EXPECT_EQ(Text(), u"a홍");
  Shot(L"composition");
  ime.composition.clear();
  ime.result = u"홍";
  ::SendMessageW(editor->m_hWnd, WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
  EXPECT_EQ(Text(), u"a홍");
  EXPECT_FALSE(editor->content->HasSelection());
  // Recorded once: one undo gives the text before the syllable.
  Key('Z', false, true);
  EXPECT_EQ(Text(), u"a");
  // A composition cancelled is removed.
  ime.result.clear();
  ime.composition = u"ㄱ";
  ::SendMessageW(editor->m_hWnd, WM_IME_COMPOSITION, 0, GCS_COMPSTR);
  EXPECT_EQ(Text(), u"aㄱ");
  ::SendMessageW(editor->m_hWnd, WM_IME_ENDCOMPOSITION, 0, 0);
  EXPECT_EQ(Text(), u"a");
}

TEST_F(TextBoxTest, AnOverflowingTextShowsItsScrollBarWhileFocused) {
  Open(0);
  Type(L"1");
  for (int i = 2; i <= 6; ++i) {
    Key(VK_RETURN);
    Type(std::to_wstring(i));
  }
  ASSERT_GT(editor->content->extent, editor->content->layoutRect.Height());
  ASSERT_TRUE(editor->vertScrollBar && ::IsWindowVisible(editor->vertScrollBar->m_hWnd));
  RECT bar, page = {40, 40, 440, 120};
  ::GetWindowRect(editor->vertScrollBar->m_hWnd, &bar);
  ::MapWindowPoints(nullptr, host.m_hWnd, (POINT*)&bar, 2);
  EXPECT_EQ(bar.left, page.right);
  Shot(L"scrollbar");
  ::SetFocus(host.m_hWnd);
  Pump(editor);
  EXPECT_FALSE(::IsWindowVisible(editor->vertScrollBar->m_hWnd));
  RECT window;
  ::GetWindowRect(editor->m_hWnd, &window);
  EXPECT_EQ(window.right - window.left, 400);
}

TEST_F(TextBoxTest, BesideAFramedBoxClicksFallThrough) {
  Open(0);
  editor->SetText(u"framed");
  editor->showFrame = TRUE;
  editor->borderWidth = 1;
  editor->frameRect = {0, 0, 400, 4};
  POINT onFrame = {200, 2}, beside = {200, 70};
  ::ClientToScreen(editor->m_hWnd, &onFrame);
  ::ClientToScreen(editor->m_hWnd, &beside);
  EXPECT_EQ(::SendMessageW(editor->m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(onFrame.x, onFrame.y)), HTCLIENT);
  EXPECT_EQ(::SendMessageW(editor->m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(beside.x, beside.y)), HTTRANSPARENT);
}

TEST_F(TextBoxTest, GdiplusDrawsTheTextInTheEditorsOwnFaces) {
  Open(0, false);
  // The resources folder's two files are the editor's faces: the description's face when they
  // hold it, else the first of them.
  ASSERT_NE(editor->fontCollection, nullptr);
  EXPECT_EQ(editor->GdiplusFamilyName(), L"NanumGothic");
  TB_FontDesc font = Nanum(-120);
  font.face = u"NanumMyeongjo";
  editor->SetFontName(font);
  EXPECT_EQ(editor->GdiplusFamilyName(), L"NanumMyeongjo");
  font.face = u"KoPub돋움체 Medium";
  editor->SetFontName(font);
  const std::wstring first = editor->GdiplusFamilyName();
  EXPECT_TRUE(first == L"NanumGothic" || first == L"NanumMyeongjo") << Wide(U16(first));

  editor->SetFontName(Nanum(-120));
  editor->Layout({0, 0, 2000, 400});
  editor->SetText(u"홍길동 3-2");
  RECT gdi, plus, none;
  const int gdiInk = Ink(&gdi);
  editor->useGdiplus = TRUE;
  const int plusInk = Ink(&plus);
  Shot(L"gdiplus");
  editor->alpha = 0;
  const int noInk = Ink(&none);
  ASSERT_GT(gdiInk, 40) << "GDI drew nothing";
  ASSERT_GT(plusInk, 40) << "GDI+ drew nothing";
  EXPECT_EQ(noInk, 0) << "a transparent brush drew";
  // The same characters at the same advances: the ink starts and ends where GDI's does (the GDI+
  // face is bold, one or two pixels wider).
  EXPECT_NEAR(plus.left, gdi.left, 3);
  EXPECT_NEAR(plus.right, gdi.right, 4);
  EXPECT_NEAR(plus.top, gdi.top, 4);
  EXPECT_NEAR(plus.bottom, gdi.bottom, 4);
}
