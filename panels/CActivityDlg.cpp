/*
 * Runs a small pop-up launcher with a close button and five picture buttons, each of which starts
 * a companion program. OnInitDialog places the window and builds the buttons from one table, and
 * OnCommand turns a button's id into a program path under PackageFolder and hands it to
 * ToolStarter. Closing by button, Enter or Escape leads through DestroyWindow to PostNcDestroy,
 * where the object deletes itself, so it must be created with new.
 */
#include "panels/CActivityDlg.h"

#include <shellapi.h>

#include "panels/ReaderDialogRules.h"
#include "reader/skin/CDorvanCommonDlg.h"
#include "shell/AppFolders.h"

namespace {

void ShellStart(const CString& path) {
  // A tool that cannot be started says nothing.
  ::ShellExecuteW(nullptr, L"open", path.GetString(), nullptr, nullptr, SW_SHOW);
}

struct ButtonPlace {
  UINT id;
  RECT rect;
  int pictureWidth, pictureHeight;
  const wchar_t* caption;
};
const ButtonPlace kButtons[6] = {
    {6035, {110, 1, 130, 19}, 18, 18, L"Close"},   {101, {1, 25, 130, 57}, 128, 32, L"Timer"},
    {102, {2, 57, 129, 89}, 126, 32, L"Dice"},     {103, {2, 89, 129, 121}, 126, 32, L"Groups"},
    {104, {2, 121, 129, 153}, 126, 32, L"Picker"}, {105, {2, 153, 129, 185}, 126, 31, L"Vote"},
};

}  // namespace

// Returned by reference, so assigning to the result changes the folder for launchers that are
// already open too.
CString& CActivityDlg::PackageFolder() {
  static CString folder;
  return folder;
}

CActivityDlg::Starter& CActivityDlg::ToolStarter() {
  static Starter starter = ShellStart;
  return starter;
}

CActivityDlg::CActivityDlg(int anchorX, int anchorY, CWnd* parent)
    : CDialogSK(kTemplateId, parent),
      m_backgroundPath(GetResourcesFolder() + L"Activity\\popup_helper_bg.bmp"),
      m_anchorX(anchorX),
      m_anchorY(anchorY) {}

CActivityDlg::~CActivityDlg() = default;

BOOL CActivityDlg::OnInitDialog() {
  CDialogSK::OnInitDialog();
  SetBackgroundImage(m_backgroundPath);
  SetBackgroundStyle(4);
  SetDefaultColorKey();
  m_movable = FALSE;  // a press on the background does not drag the launcher
  RECT client = {};
  GetClientRect(&client);
  // Runs after the base initialisation, because the placement needs the window's real client size.
  const kv::panels::PixelPoint corner = kv::panels::activityTopLeft(
      m_anchorX, m_anchorY, client.right - client.left, client.bottom - client.top);
  // From here on the two fields hold the window's top left corner and no longer the anchor given
  // to the constructor.
  m_anchorX = corner.x;
  m_anchorY = corner.y;
  SetWindowPos(nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  const CString resources = GetResourcesFolder();
  for (int i = 0; i < 6; ++i) {
    const ButtonPlace& b = kButtons[i];
    m_buttons[i].Create(b.caption, WS_CHILD | WS_VISIBLE, b.rect, this, b.id);
  }
  for (int i = 0; i < 6; ++i) {
    const ButtonPlace& b = kButtons[i];
    // The pictures are numbered from the table index plus one: the first tool, at index 1, uses a
    // name starting with "popup_helper_btn_2_".
    CString stem;
    if (i == 0)
      stem = L"Activity\\popup_helper_btn_close_";
    else
      stem.Format(L"Activity\\popup_helper_btn_%d_%s_", i + 1, kv::panels::activityToolWord(int(b.id)));
    SetSkinButtonImages(m_buttons[i], b.rect.left, resources + stem + L"nor.png",
                        resources + stem + L"pre.png", b.rect.top, b.pictureWidth, b.pictureHeight, FALSE);
  }
  for (int i = 1; i < 6; ++i) {
    m_buttons[i].m_bTransparent = FALSE;
    if (i > 1) m_buttons[i].SetFaceColor(CLR_INVALID, FALSE);
  }
  m_buttons[1].SetFaceColor(RGB(126, 208, 255), TRUE);
  return TRUE;
}

BOOL CActivityDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // DestroyWindow ends in the deletion of this object, so the method must return without touching
  // a member.
  if (id == kCloseId) {
    DestroyWindow();
    return TRUE;
  }
  if (id >= kFirstTool && id <= kLastTool) {
    const std::wstring path = kv::panels::activityToolPath(PackageFolder().GetString(), int(id));
    // With a null starter nothing is launched, yet the press still counts as handled.
    if (ToolStarter()) ToolStarter()(CString(path.c_str()));
    return TRUE;
  }
  return CDialogSK::OnCommand(wParam, lParam);
}

LRESULT CActivityDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A press on the background is the window's own (no drag).
  if (message == WM_LBUTTONDOWN) return DefWindowProc(message, wParam, lParam);
  return CDialogSK::WindowProc(message, wParam, lParam);
}

void CActivityDlg::PostNcDestroy() {
  // The owner's pointer is cleared only if it still names this launcher, so one that already
  // points to a newer launcher is kept. This must come before the deletion.
  if (m_ppOwnerPointer && *m_ppOwnerPointer == this) *m_ppOwnerPointer = nullptr;
  delete this;
}
