// The toolkit's dialog base: initialisation data, the old-font fix-up and the modal run.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "toolkit/foundation/resource/CSolResDlg.h"
#include "platform/mfc/rules/DialogTemplateBytes.h"
#include "toolkit/foundation/tests/fixtures/CommandTestIds.h"

namespace {

// Shared by all windows of the refuser class and not reset on its own: a test sets it to 0 before
// it creates a dialog.
int g_initialUpdates = 0;

// Stands for a control that rejects its initial strings: -1 is the error answer of both add-string
// messages. It also counts message 0x0364, by which the tests know whether the initial update was
// sent.
LRESULT CALLBACK RefuserProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  if (nMsg == CB_ADDSTRING || nMsg == LB_ADDSTRING) return -1;
  if (nMsg == 0x0364) ++g_initialUpdates;
  return ::DefWindowProcW(hWnd, nMsg, wParam, lParam);
}

// The class must exist before a dialog that uses it is created, or the dialog cannot be made. A
// second registration under the same name would fail, hence the flag.
void RegisterRefuser() {
  static bool done = false;
  if (done) return;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = &RefuserProc;
  wc.lpszClassName = L"KvDlgInitRefuser";
  ::RegisterClassW(&wc);
  done = true;
}

std::wstring ItemText(HWND hDlg, int id, UINT getText, UINT getLen, int index) {
  const LRESULT n = ::SendDlgItemMessageW(hDlg, id, getLen, WPARAM(index), 0);
  // A bad index answers -1. The marker text keeps that apart from an item whose text is empty.
  if (n < 0) return L"<none>";
  // The length leaves out the terminator, but the control writes one, so the buffer has one
  // character more and is cut back afterwards.
  std::wstring s(size_t(n) + 1, L'\0');
  ::SendDlgItemMessageW(hDlg, id, getText, WPARAM(index), reinterpret_cast<LPARAM>(&s[0]));
  s.resize(size_t(n));
  return s;
}

TEST(ResDlg, InitialisationDataFillsControlsInOrder) {
  RegisterRefuser();
  g_initialUpdates = 0;
  CSolResDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_INIT_OK, nullptr));
  HWND h = dlg.GetSafeHwnd();
  ASSERT_EQ(::SendDlgItemMessageW(h, IDC_COMBO, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(ItemText(h, IDC_COMBO, CB_GETLBTEXT, CB_GETLBTEXTLEN, 0), L"one");
  EXPECT_EQ(ItemText(h, IDC_COMBO, CB_GETLBTEXT, CB_GETLBTEXTLEN, 1), L"six");
  ASSERT_EQ(::SendDlgItemMessageW(h, IDC_LIST, LB_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(ItemText(h, IDC_LIST, LB_GETTEXT, LB_GETTEXTLEN, 0), L"two");
  EXPECT_EQ(g_initialUpdates, 1);
  dlg.DestroyWindow();

  // Data that ends early fills what came before and sends no initial update: a control
  // answering -1 stops the rest; an entry claiming more bytes than the resource holds ends the
  // walk before it (nothing is read past the resource's end).
  for (UINT id : {IDD_INIT_STOP, IDD_INIT_CUT}) {
    g_initialUpdates = 0;
    CSolResDlg stop;
    ASSERT_TRUE(stop.Create(id, nullptr));
    h = stop.GetSafeHwnd();
    EXPECT_EQ(::SendDlgItemMessageW(h, IDC_COMBO, CB_GETCOUNT, 0, 0), 1) << id;
    EXPECT_EQ(::SendDlgItemMessageW(h, IDC_LIST, LB_GETCOUNT, 0, 0), 0) << id;
    // The refuser class would have counted an update, so 0 shows that the failed fill held it
    // back.
    EXPECT_EQ(g_initialUpdates, 0) << id;
    stop.DestroyWindow();
  }
}

LPCDLGTEMPLATEW TemplateOf(UINT id) {
  // Type 5 is RT_DIALOG. The pointer leads into the loaded module and is not freed.
  HRSRC hRsrc = ::FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5));
  return hRsrc ? static_cast<LPCDLGTEMPLATEW>(::LockResource(::LoadResource(nullptr, hRsrc))) : nullptr;
}

std::u16string FaceOf(LPCDLGTEMPLATEW p, uint16_t* pSize) {
  auto font = kv::mfc::ReadDialogTemplateFont(reinterpret_cast<const uint8_t*>(p), 1 << 16);
  // Without a font entry *pSize is not written, so the caller sets it beforehand.
  if (!font) return u"<none>";
  *pSize = font->pointSize;
  return font->face;
}

TEST(ResDlg, OldDialogFontGivesWayAtTheSystemSize) {
  CString savedFace;
  int savedSize = 0;
  SolGetSystemDialogFont(savedFace, savedSize);
  // The cached system font is fixed for the test, so the result does not depend on the machine's
  // settings; the earlier value is put back at the end.
  SolSetSystemDialogFontCache(L"Tahoma", 9);
  struct Case {
    UINT id;
    std::u16string face;
    // Only the 9 point template matches the cached size and takes Tahoma; the 8 point one keeps
    // both its face and its size, though it too is copied.
    uint16_t size;
  } cases[] = {{IDD_FONT8, u"MS Shell Dlg", 8}, {IDD_FONT9, u"Tahoma", 9}};
  for (const auto& c : cases) {
    CSolResDlg dlg;
    LPCDLGTEMPLATEW adjusted = dlg.AdjustDialogTemplate(TemplateOf(c.id));
    ASSERT_NE(adjusted, nullptr);
    EXPECT_NE(adjusted, TemplateOf(c.id)) << "a copy";
    uint16_t size = 0;
    EXPECT_EQ(FaceOf(adjusted, &size), c.face) << c.id;
    EXPECT_EQ(size, c.size) << c.id;
  }
  SolSetSystemDialogFontCache(savedFace, savedSize);
}

// Notes the copy the adjustment made and whether the dialog still holds it while it is made.
class CCopyProbe : public CSolResDlg {
public:
  using CSolResDlg::CSolResDlg;
  LPCDLGTEMPLATEW AdjustDialogTemplate(LPCDLGTEMPLATEW lpTemplate) override {
    LPCDLGTEMPLATEW p = CSolResDlg::AdjustDialogTemplate(lpTemplate);
    // The handle is noted here because the dialog drops its own once the window is made, and the
    // test still has to ask about that memory.
    m_hCopy = m_hAdjustedTemplate;
    return p;
  }
  BOOL OnInitDialog() override {
    // This runs during creation, while the template must still be there; the handle has to be the
    // very one noted above.
    m_bHeldWhileMade = m_hAdjustedTemplate != nullptr && m_hAdjustedTemplate == m_hCopy;
    return CSolResDlg::OnInitDialog();
  }
  HGLOBAL Held() const { return m_hAdjustedTemplate; }
  HGLOBAL m_hCopy = nullptr;
  bool m_bHeldWhileMade = false;
};

TEST(ResDlg, TheAdjustedCopyIsFreedOnceTheDialogIsMade) {
  RegisterRefuser();
  CCopyProbe dlg;
  ASSERT_TRUE(dlg.Create(IDD_FONT9, nullptr));
  ASSERT_NE(dlg.m_hCopy, nullptr);
  EXPECT_TRUE(dlg.m_bHeldWhileMade);
  EXPECT_EQ(dlg.Held(), nullptr);
  // GlobalFlags answers GMEM_INVALID_HANDLE for a handle that is no longer valid, which shows that
  // the memory was freed and not just the member cleared.
  EXPECT_EQ(::GlobalFlags(dlg.m_hCopy), UINT(GMEM_INVALID_HANDLE)) << "the copy's memory is given back";
  dlg.DestroyWindow();

  // A copy made but never used is freed with the dialog object.
  HGLOBAL hUnused = nullptr;
  {
    CCopyProbe unused;
    ASSERT_NE(unused.AdjustDialogTemplate(TemplateOf(IDD_FONT8)), nullptr);
    // Noted before the block ends, since the dialog object and its member are gone afterwards.
    hUnused = unused.Held();
    ASSERT_NE(hUnused, nullptr);
  }
  EXPECT_EQ(::GlobalFlags(hUnused), UINT(GMEM_INVALID_HANDLE));
}

class CModalProbe : public CSolResDlg {
public:
  using CSolResDlg::CSolResDlg;
  BOOL OnInitDialog() override {
    const BOOL b = CSolResDlg::OnInitDialog();
    // m_owner has to be set before DoModal: with a null owner this would be false and look like a
    // disabled one.
    m_ownerEnabledDuring = m_owner && ::IsWindowEnabled(m_owner);
    m_copyHeldDuring = m_hAdjustedTemplate != nullptr;
    // Posted, not sent, so it waits until the modal loop runs and then ends it. Without it DoModal
    // would wait for a user.
    PostMessageW(WM_COMMAND, IDCANCEL, 0);
    return b;
  }
  HWND m_owner = nullptr;
  // Starts as true so that the test fails if OnInitDialog is not reached.
  bool m_ownerEnabledDuring = true;
  bool m_copyHeldDuring = false;
  HGLOBAL Held() const { return m_hAdjustedTemplate; }
};

TEST(ResDlg, DoModalDisablesTheOwnerWhileItRuns) {
  RegisterRefuser();
  HWND hOwner = ::CreateWindowW(L"STATIC", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100,
                                nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hOwner, nullptr);
  CWnd owner;
  owner.Attach(hOwner);
  CModalProbe dlg(IDD_INIT_OK, &owner);
  dlg.m_owner = hOwner;
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(dlg.m_ownerEnabledDuring);
  EXPECT_TRUE(::IsWindowEnabled(hOwner));
  // The modal run makes its window from a copy too, and frees it.
  EXPECT_TRUE(dlg.m_copyHeldDuring);
  EXPECT_EQ(dlg.Held(), nullptr);
  // The CWnd gives up the handle before the window is destroyed directly, so its destructor has
  // nothing left to destroy.
  owner.Detach();
  ::DestroyWindow(hOwner);

  CSolResDlg missing(9999, nullptr);
  // A template that cannot be found gives -1, which differs from any button's id.
  EXPECT_EQ(missing.DoModal(), -1);
}

}  // namespace
