// The list and the drop-down box under Wine: keys in a multiple-selection list, a click on the
// drop-down list's frame, a typed display text committed twice, a box that takes no typing.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "GuiHarness.h"
#include "layers/textbox/TB_Combo.h"
#include "platform/mfc/window/CPaintDC.h"

namespace {

// Stands in for the owner of the list and the box: it keeps the wParam of each WM_USER + 100
// message in order of arrival, so a test can check which end codes came and how many.
class CListHost : public CWnd {
public:
  bool Make() {
    return CreateEx(0, nullptr, L"list host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 520, 400,
                    nullptr, nullptr) != FALSE;
  }
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    ::FillRect(dc.m_hDC, &client, (HBRUSH)::GetStockObject(WHITE_BRUSH));
  }
  // OnPaint fills the whole client area white, so erasing first would only add flicker to it.
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg LRESULT OnNotify(WPARAM code, LPARAM) {
    codes.push_back(code);
    return 0;
  }
  std::vector<WPARAM> codes;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CListHost, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_MESSAGE(WM_USER + 100, OnNotify)
END_MESSAGE_MAP()

void PumpFor(DWORD ms = 80) {
  // The tick count wraps at 2^32, so the loop tests the sign of a difference: with end at 0x10
  // after a wrap and the count still at 0xFFFFFFF0, the difference is -0x20 and pumping goes on.
  DWORD end = ::GetTickCount() + ms;
  do {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // No MFC message loop runs here, so PreTranslateMessage has to be called by hand. A message
      // it consumes must not be dispatched as well, or the key would act twice.
      CWnd* target = CWnd::FromHandlePermanent(msg.hwnd);
      if (target && target->PreTranslateMessage(&msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::Sleep(5);
  } while ((LONG)(::GetTickCount() - end) < 0);
}

TB_FontDesc ListFont() {
  TB_FontDesc f;
  f.face = u"NanumGothic";
  f.height = -120;
  f.charSet = HANGUL_CHARSET;
  return f;
}

class ListTest : public ::testing::Test {
protected:
  // FR_PRIVATE keeps the font to this process and drops it when the process ends, hence no
  // matching tear-down.
  static void SetUpTestSuite() {
    ::AddFontResourceExW(kvgui::BesideThisProgram(L"NanumGothic.ttf").c_str(), FR_PRIVATE, nullptr);
  }
  void SetUp() override {
    ASSERT_TRUE(host.Make());
    PumpFor();
  }
  void TearDown() override {
    // A test makes one of the two at most; deleting the other, still null, does nothing. Both go
    // while their parent window still exists.
    delete list;
    delete combo;
    host.DestroyWindow();
  }
  // Shift comes before Ctrl here, the reverse of TB_ListModel::KeyDown.
  void Chord(WORD vk, bool shift, bool ctrl) {
    kvgui::KeyChord(vk, shift, ctrl, false);
    PumpFor(100);
  }
  void Shot(const wchar_t* name) {
    host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpFor(100);
    kvgui::Image image;
    // A failed assertion leaves only this function; the calling test is marked failed but runs on.
    ASSERT_TRUE(kvgui::Capture(host.m_hWnd, true, image));
    kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\textbox-" + name + L".png");
  }
  TB_Combo* MakeCombo(bool editable) {
    TB_FontDesc font = ListFont();
    combo = new TB_Combo(&font, TBF_SINGLELINE | TBF_VCENTER | TBF_FIT);
    // ASSERT_TRUE needs a function returning void, so a failure here does not stop the set-up.
    EXPECT_TRUE(combo->CreateCombo(&host, {40, 40, 300, 70}));
    // Texts and values pair up by index. "Banana" and "banana" differ in case alone, which lets a
    // test tell the display text from the export value.
    combo->choice.texts = {u"사과", u"Banana", u"Cherry"};
    combo->choice.values = {u"apple", u"banana", u"cherry"};
    combo->SetText(u"");
    combo->fontSize = 12;
    combo->borderWidth = 1;
    combo->core.readOnly = !editable;
    // 1300 x 150 layout units on a page rectangle of 260 x 30 make five units a pixel both ways,
    // so width and height agree on the scale.
    combo->Layout({0, 0, 1300, 150});
    combo->SetPageRect({40, 40, 300, 70});
    ::ShowWindow(combo->m_hWnd, SW_SHOW);
    combo->SetCurSel(0);
    ::SetForegroundWindow(host.m_hWnd);
    ::SetFocus(combo->m_hWnd);
    PumpFor();
    return combo;
  }

  CListHost host;
  TB_List* list = nullptr;
  TB_Combo* combo = nullptr;
};

}  // namespace

TEST_F(ListTest, MultipleSelectionKeys) {
  list = new TB_List();
  ASSERT_TRUE(list->CreateList(&host));
  list->model.multiSelect = true;
  list->logFont = ListFont();
  list->logFont.height = 12;
  list->model.contentRect = {0, 0, 1500, 1000};
  list->model.pageRect = {40, 40, 340, 240};
  for (const char16_t* t : {u"하나", u"둘", u"셋", u"넷", u"다섯", u"여섯"}) list->AddItem(t, false);
  ASSERT_EQ(list->ShowAt(0), 1);
  ::EnableWindow(list->m_hWnd, TRUE);
  ::ShowWindow(list->m_hWnd, SW_SHOW);
  ::SetForegroundWindow(host.m_hWnd);
  ::SetFocus(list->m_hWnd);
  PumpFor();
  // With nothing focused yet, the first Down lands on item 0, which becomes the anchor of the two
  // extensions below.
  Chord(VK_DOWN, false, false);
  Chord(VK_DOWN, true, false);  // Shift+Down extends from the anchor
  Chord(VK_DOWN, true, false);
  EXPECT_EQ(list->model.GetSelItems(), (std::vector<int>{0, 1, 2}));
  Chord(VK_DOWN, false, true);  // Ctrl+Down moves the focus frame only
  EXPECT_EQ(list->model.focusIndex, 3);
  EXPECT_EQ(list->model.GetSelItems(), (std::vector<int>{0, 1, 2}));
  Chord(VK_SPACE, false, true);  // Ctrl+Space toggles
  EXPECT_EQ(list->model.GetSelItems(), (std::vector<int>{0, 1, 2, 3}));
  // Four items are selected but room for two is offered: the count returned is what fits, not the
  // total.
  int out[8];
  EXPECT_EQ(list->GetSelItems(out, 2), 2);
  Shot(L"list");
  // Dropped so that codes[0] below is the first code Enter causes.
  host.codes.clear();
  Chord(VK_RETURN, false, false);
  // Enter ends the edit; the focus the hidden list then loses ends it again, which the owner,
  // having let the list go, does not act on.
  ASSERT_FALSE(host.codes.empty());
  EXPECT_EQ(host.codes[0], 213u);
  EXPECT_FALSE(::IsWindowVisible(list->m_hWnd));
}

TEST_F(ListTest, ADropDownChoosesItemZeroOnItsFrame) {
  MakeCombo(false);
  // The qualified call reads the text on display; the box's own GetText answers with the export
  // value, "apple".
  EXPECT_EQ(combo->TB_Edit::GetText(), u"사과");
  RECT button = combo->GetButtonRect();
  kvgui::Click(combo->m_hWnd, {(button.left + button.right) / 2, (button.top + button.bottom) / 2});
  PumpFor(150);
  // Has to stop the test on failure, as the steps below go through combo->list.
  ASSERT_TRUE(combo->IsListOpen());
  Shot(L"dropdown");
  // Down on the box steps the choice; the open list follows.
  Chord(VK_DOWN, false, false);
  EXPECT_EQ(combo->choice.curSel, 1);
  EXPECT_EQ(combo->list->model.GetSelItems(), (std::vector<int>{1}));
  host.codes.clear();
  // The choice was stepped to 1 above, so the 0 found afterwards comes from this click and not
  // from MakeCombo.
  kvgui::Click(combo->list->m_hWnd, {0, 0});  // the frame
  PumpFor(150);
  EXPECT_EQ(combo->choice.curSel, 0);
  EXPECT_EQ(combo->GetText(), u"apple");
  EXPECT_FALSE(combo->IsListOpen());
  // Compares the whole vector: choosing and closing must notify the owner exactly once.
  EXPECT_EQ(host.codes, (std::vector<WPARAM>{213}));
}

TEST_F(ListTest, ATypedDisplayTextCommitsAsTextThenAsItsValue) {
  MakeCombo(true);
  // Ctrl+A selects the first item's text, so the typing replaces it instead of adding to it.
  kvgui::KeyChord('A', false, true, false);
  PumpFor(100);
  kvgui::TypeText(L"Banana");
  PumpFor(200);
  // GetText changes state, so the order of the two calls matters: the first matches the display
  // text and moves the choice to item 1, the second then returns that item's value.
  EXPECT_EQ(combo->GetText(), u"Banana");
  EXPECT_EQ(combo->GetText(), u"banana");
}

TEST_F(ListTest, ABoxWithoutTheEditFlagTakesNoTyping) {
  MakeCombo(false);
  kvgui::TypeText(L"xyz");
  PumpFor(150);
  EXPECT_EQ(combo->TB_Edit::GetText(), u"사과");
  EXPECT_EQ(combo->GetText(), u"apple");
}
