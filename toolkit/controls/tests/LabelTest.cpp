// The label: its text flags, colours by state, and the repaint that follows a new text at
// once, without a message loop.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "toolkit/controls/label/CSolLabel.h"
#include "toolkit/foundation/tests/ToolkitTestSupport.h"

namespace {

TEST(Label, TextFlagsFollowTheStaticKind) {
  // DT_LEFT is 0, so the SS_LEFTNOWORDWRAP row below amounts to this tail alone and in effect
  // checks that DT_WORDBREAK is absent.
  const UINT tail = DT_END_ELLIPSIS | DT_VCENTER;
  struct Case {
    DWORD style;
    const wchar_t* text;
    UINT format;
  };
  // The last two rows share one style and differ only in the text: a line break in it keeps
  // DT_SINGLELINE out, since that flag would draw both lines as one.
  const Case cases[] = {
      {SS_LEFT, L"a", DT_WORDBREAK | tail},
      {SS_CENTER, L"a", DT_CENTER | DT_WORDBREAK | tail},
      {SS_RIGHT, L"a", DT_RIGHT | DT_WORDBREAK | tail},
      {SS_LEFTNOWORDWRAP, L"a", DT_LEFT | tail},
      {SS_LEFT, L"a\tb", DT_WORDBREAK | DT_EXPANDTABS | tail},
      {SS_LEFT | SS_CENTERIMAGE, L"one line", DT_WORDBREAK | DT_SINGLELINE | tail},
      {SS_LEFT | SS_CENTERIMAGE, L"two\r\nlines", DT_WORDBREAK | tail},
  };
  for (const auto& c : cases) EXPECT_EQ(CSolLabel::TextFormatFor(c.style, c.text), c.format) << c.style;
}

TEST(Label, ColoursByState) {
  // No window is created here; the colour lookup has to work on the bare object.
  CSolLabel label;
  EXPECT_EQ(label.GetTextColorForState(TRUE), ::GetSysColor(COLOR_BTNTEXT));
  EXPECT_EQ(label.GetTextColorForState(FALSE), ::GetSysColor(COLOR_BTNSHADOW));
  label.SetTextColor(FALSE, RGB(255, 0, 0));
  EXPECT_EQ(label.GetTextColorForState(FALSE), RGB(255, 0, 0));
  EXPECT_EQ(label.GetTextColorForState(TRUE), ::GetSysColor(COLOR_BTNTEXT));
  EXPECT_EQ(label.GetTextColor(FALSE), RGB(255, 0, 0));
  // COLORREF(-1) is 0xFFFFFFFF, which no RGB() call yields. It takes the override off, so the
  // state falls back to its system colour.
  label.SetTextColor(FALSE, COLORREF(-1));
  EXPECT_EQ(label.GetTextColorForState(FALSE), ::GetSysColor(COLOR_BTNSHADOW));
}

// The comparison is exact, so blended edge pixels of smoothed text do not count, and one pixel in
// the full colour is enough.
bool HasColour(const TestDib& dib, COLORREF clr) {
  for (int y = 0; y < dib.cy; ++y)
    for (int x = 0; x < dib.cx; ++x)
      if (dib.At(x, y) == clr) return true;
  return false;
}

TEST(Label, DrawsItsTextInTheStateColour) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 200, 50), nullptr, 0));
  CSolLabel label;
  ASSERT_TRUE(label.Create(L"WWW", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(0, 0, 120, 30), &parent, 1));
  // Only the disabled state gets red, so red in the enabled bitmap would mean the wrong state was
  // looked up.
  label.SetTextColor(FALSE, RGB(255, 0, 0));
  TestDib enabled(120, 30), disabled(120, 30);
  label.DrawLabelText(enabled.dc, CRect(0, 0, 120, 30), L"WWW", DT_SINGLELINE, TRUE);
  label.DrawLabelText(disabled.dc, CRect(0, 0, 120, 30), L"WWW", DT_SINGLELINE, FALSE);
  EXPECT_TRUE(HasColour(disabled, RGB(255, 0, 0)));
  EXPECT_FALSE(HasColour(enabled, RGB(255, 0, 0)));
  EXPECT_TRUE(HasColour(enabled, ::GetSysColor(COLOR_BTNTEXT)));
  parent.DestroyWindow();
}

class CountingLabel : public CSolLabel {
public:
  void DrawLabelText(CDC& dc, const RECT& rect, LPCWSTR lpszText, UINT nFormat, BOOL bEnabled) override {
    // The text is copied into a std::wstring, so the record stays valid after the caller's buffer
    // is gone.
    drawn.push_back(lpszText);
    CSolLabel::DrawLabelText(dc, rect, lpszText, nFormat, bEnabled);
  }
  std::vector<std::wstring> drawn;
};

TEST(Label, ANewTextIsPaintedBeforeSetWindowTextReturns) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 50), nullptr, 0));
  CountingLabel label;
  ASSERT_TRUE(label.Create(L"old", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(0, 0, 120, 30), &parent, 1));
  // Paints what creation left invalid. Without it, the first drawing recorded after the clear
  // could be that of the old text.
  label.UpdateWindow();
  label.drawn.clear();
  label.SetWindowText(L"new text");
  ASSERT_FALSE(label.drawn.empty());
  EXPECT_EQ(label.drawn.back(), L"new text");
  CRect pending;
  // No message loop runs in this test, so an empty update region means the paint took place inside
  // SetWindowText itself.
  EXPECT_FALSE(label.GetUpdateRect(&pending));
  // Keyboard cues change nothing.
  label.drawn.clear();
  EXPECT_EQ(label.SendMessage(WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL), 0), 0);
  EXPECT_FALSE(label.GetUpdateRect(&pending));
  // Disabling repaints at once too.
  label.EnableWindow(FALSE);
  EXPECT_FALSE(label.drawn.empty());
  parent.DestroyWindow();
}

}  // namespace
