/*
 * Turns a click on the bar into a new position and a request to the parent to seek.
 */
#include "qiro/CMediaProgress.h"

#include <optional>

#include "qiro/DialogRules.h"

BEGIN_MESSAGE_MAP(CMediaProgress, CProgressCtrl)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CMediaProgress::CMediaProgress() = default;
CMediaProgress::~CMediaProgress() = default;

void CMediaProgress::OnLButtonDown(UINT nFlags, CPoint point) {
  int lower = 0;
  int upper = 0;
  GetRange(lower, upper);
  CRect client;
  GetClientRect(&client);
  std::optional<int> position = kv::qiro::SeekClickPosition(point.x, client.left, client.right, lower, upper);
  if (position) {
    // Set before the message is posted: WM_HSCROLL carries no position here, and the dialog reads
    // it from the bar.
    SetPos(*position);
    HWND parent = ::GetParent(m_hWnd);
    if (parent) ::PostMessageW(parent, WM_HSCROLL, 0, 0);
  }
  CProgressCtrl::OnLButtonDown(nFlags, point);
}
