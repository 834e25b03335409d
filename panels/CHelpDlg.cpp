/*
 * Resolves the picture's path once, when the dialog is created, and loads the image again from
 * disk at each repaint. WindowProc takes painting, erasing and closing itself and leaves other
 * messages to the base class. Closing runs through DestroyWindow to PostNcDestroy, where the
 * object deletes itself.
 */
#include "panels/CHelpDlg.h"

#include <gdiplus.h>

#include <memory>

#include "panels/ReaderDialogRules.h"
#include "shell/AppFolders.h"

CHelpDlg::CHelpDlg(int left, int top, int right, int bottom, CWnd* parent)
    : CModelessDlg(kTemplateId, parent, 1, 7), m_left(left), m_top(top), m_right(right), m_bottom(bottom) {}

CHelpDlg::~CHelpDlg() = default;

// One static shared by all instances and returned by reference, so a caller assigns to it;
// OnInitDialog reads it, so later changes don't affect an open window.
int& CHelpDlg::ContentKind() {
  static int kind = 0;
  return kind;
}

BOOL CHelpDlg::OnInitDialog() {
  CModelessDlg::OnInitDialog();
  SetWindowPos(nullptr, 0, 0, m_right - m_left, m_bottom - m_top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const std::wstring picture = kv::panels::helpPictureForContentKind(ContentKind());
  m_picturePath = picture.empty() ? CString() : GetResourcesFolder() + picture.c_str();
  return TRUE;
}

void CHelpDlg::Paint(HDC dc) {
  RECT client = {};
  ::GetClientRect(m_hWnd, &client);
  HBRUSH white = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
  ::FillRect(dc, &client, white);
  if (m_picturePath.IsEmpty()) return;
  std::unique_ptr<Gdiplus::Bitmap> image(Gdiplus::Bitmap::FromFile(m_picturePath.GetString()));
  // A missing picture, or a file that is no picture, leaves the white background.
  if (!image || image->GetLastStatus() != Gdiplus::Ok) return;
  kv::panels::PictureRect place;
  if (!kv::panels::helpPictureRect(client.right - client.left, client.bottom - client.top,
                                   int(image->GetWidth()), int(image->GetHeight()), place))
    return;
  Gdiplus::Graphics graphics(dc);
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  graphics.DrawImage(image.get(), Gdiplus::RectF(Gdiplus::REAL(place.x), Gdiplus::REAL(place.y),
                                                 Gdiplus::REAL(place.width), Gdiplus::REAL(place.height)));
}

LRESULT CHelpDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    Paint(dc);
    ::EndPaint(m_hWnd, &ps);
    return 0;
  }
  // Paint fills the whole client area, so erasing first would only add flicker.
  if (message == WM_ERASEBKGND) return TRUE;
  if (message == WM_CLOSE) {
    DestroyWindow();
    return 0;
  }
  return CModelessDlg::WindowProc(message, wParam, lParam);
}

BOOL CHelpDlg::PreTranslateMessage(MSG* msg) {
  // TRUE marks the key as handled, so it is not dispatched any further.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) return TRUE;
  return CModelessDlg::PreTranslateMessage(msg);
}

void CHelpDlg::PostNcDestroy() {
  // The owner's pointer is cleared only if it still refers to this window. The object must come
  // from new, as it deletes itself next.
  if (m_ppOwnerPointer && *m_ppOwnerPointer == this) *m_ppOwnerPointer = nullptr;
  delete this;
}
