// The window-state layer of the resizable dialog: the window placement kept in the
// application profile, the size grip, dialog-coloured backgrounds and the window's system
// menu shown as a toolkit popup menu while timer nTimerId watches it.
#pragma once

#include <windows.h>

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CDialog.h"
#include "platform/mfc/window/CPaintDC.h"
#include "platform/mfc/window/CWinApp.h"
#include "toolkit/foundation/dialog/SolSystemMenu.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/foundation/rules/WindowAnchorRules.h"

// Adds window-level behaviour to a dialog base by handling messages before that base sees them.
// EnableSaveRestore loads the stored placement at once if the window exists and has WM_DESTROY
// write it back. Painting, erasing and sizing all ask the paint manager whether it draws a custom
// background, and share m_rcGrip, which is recomputed from the client size when needed. Mouse and
// keyboard requests for the system menu meet in TrackSystemMenu, which starts a timer that runs
// until the popup is no longer tracked.
template <class TBase, UINT nTimerId>
class CSolWS : public TBase {
public:
  // State bits.
  enum : BYTE { kAlive = 0x01, kSaveOnDestroy = 0x02, kMenuOpen = 0x04, kGripShown = 0x08 };

  CSolWS() = default;
  explicit CSolWS(UINT nIDTemplate, CWnd* pParentWnd = nullptr) : TBase(nIDTemplate, pParentWnd) {}
  ~CSolWS() override = default;

  virtual BOOL QueryCustomState() { return FALSE; }

  // Both sides are compared as bool, so any nonzero bShow counts as shown. The early return
  // guarantees a difference, which is what lets the XOR set or clear the bit correctly.
  virtual void ShowSizeGrip(BOOL bShow) {
    if (bool(m_nStateFlags & kGripShown) == bool(bShow)) return;
    m_nStateFlags ^= kGripShown;
    if (this->GetSafeHwnd()) this->InvalidateRect(&m_rcGrip, TRUE);
  }

  virtual void SaveWindowPlacement() {
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof wp;
    if (!this->GetWindowPlacement(&wp)) return;
    kv::toolkit::WindowPlacementText p;
    // This is the restored rectangle even while the window is maximised, so the text keeps both
    // the maximised state and the size to return to.
    p.normal = {wp.rcNormalPosition.left, wp.rcNormalPosition.top, wp.rcNormalPosition.right,
                wp.rcNormalPosition.bottom};
    p.showCommand = int(wp.showCmd);
    p.flags = int(wp.flags);
    if (CWinApp* pApp = AfxGetApp())
      pApp->WriteProfileString(m_strSection, m_strEntry, kv::toolkit::FormatPlacementText(p).c_str());
  }

  // An empty profile text changes nothing. A text that can't be parsed leaves the placement alone,
  // but the window is still redrawn.
  virtual void LoadWindowPlacement(BOOL bHide) {
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr) return;
    const CString text = pApp->GetProfileString(m_strSection, m_strEntry, L"");
    if (text.IsEmpty()) return;
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof wp;
    // Filled from the window first, so that the minimised and maximised positions, which the text
    // does not hold, keep their present values.
    this->GetWindowPlacement(&wp);
    // The profile is untrusted: only a text of six numbers moves the window.
    if (auto p =
            kv::toolkit::ParsePlacementText(std::wstring_view(text.GetString(), size_t(text.GetLength())))) {
      wp.rcNormalPosition = {p->normal.left, p->normal.top, p->normal.right, p->normal.bottom};
      // With bHide the rectangle is restored but the window stays hidden, whatever show command
      // was stored.
      wp.showCmd = bHide ? SW_HIDE : UINT(p->showCommand);
      wp.flags = UINT(p->flags);
      this->SetWindowPlacement(&wp);
    }
    this->RedrawWindow(nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  }

  // Called before the window exists, this loads nothing, but the placement is still saved at
  // WM_DESTROY.
  virtual void EnableSaveRestore(LPCWSTR lpszSection, LPCWSTR lpszEntry, BOOL bHide = FALSE) {
    m_strSection = lpszSection;
    m_strEntry = lpszEntry;
    m_nStateFlags |= kSaveOnDestroy;
    if (this->GetSafeHwnd()) LoadWindowPlacement(bHide);
  }

  // pPoint is in screen coordinates; null places the menu at the top of the client area, beside
  // the window's frame. The answer is TRUE only when a popup is now being tracked.
  virtual BOOL TrackSystemMenu(const POINT* pPoint, BOOL bFromKeyboard) {
    if (!(this->GetStyle() & WS_POPUP)) return FALSE;
    CSolSystemMenuPopups* pPopups = CSolSystemMenuPopups::Installed();
    if (pPopups == nullptr) return FALSE;
    if (pPopups->IsMenuTracking()) pPopups->CancelMenuTracking();
    // Cleared after the cancel, so that the answer below reflects this call and not an earlier
    // menu.
    m_nStateFlags &= BYTE(~kMenuOpen);
    HMENU hSysMenu = ::GetSystemMenu(this->m_hWnd, FALSE);
    if (hSysMenu == nullptr) return FALSE;
    const bool bRtl = (this->GetExStyle() & WS_EX_LAYOUTRTL) != 0;
    POINT pt = {};
    if (pPoint) {
      pt = *pPoint;
    } else {
      CRect rcClient, rcWindow;
      this->GetClientRect(&rcClient);
      this->ClientToScreen(&rcClient);
      this->GetWindowRect(&rcWindow);
      WINDOWPLACEMENT wp = {};
      wp.length = sizeof wp;
      this->GetWindowPlacement(&wp);
      const int frame = wp.showCmd == SW_SHOWMAXIMIZED ? 0 : ::GetSystemMetrics(SM_CXFRAME);
      pt.y = rcClient.top;
      // For a window from x 100 to 500 with a frame of 4, the menu starts at 104, or at 496 in a
      // right-to-left layout. A maximised window uses its edges unchanged.
      pt.x = bRtl ? rcWindow.right - frame : rcWindow.left + frame;
    }
    UINT nFlags = bRtl ? 3 : 4;
    if (bFromKeyboard) nFlags |= 0x40;
    HWND hFocus = ::GetFocus();
    // Focus moves only when it lies outside the dialog, so a focused child control keeps it.
    if (hFocus != this->m_hWnd && !::IsChild(this->m_hWnd, hFocus)) this->SetFocus();
    if (bRtl) pt.x += pPopups->GetShadowSize();
    if (pPopups->TrackSystemMenu(this, hSysMenu, nFlags, pt.x, pt.y)) {
      m_nStateFlags |= kMenuOpen;
      // The popup interface has no closing notice, so WM_TIMER polls it every 20 milliseconds and
      // clears kMenuOpen afterwards.
      this->SetTimer(nTimerId, 20);
    }
    return (m_nStateFlags & kMenuOpen) != 0;
  }

  // Bit 29 of lParam is set while Alt is held, so this catches Alt+Space. In a WS_POPUP window the
  // key is swallowed on the way down and up, which keeps the system from acting on it too.
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if ((pMsg->message == WM_SYSKEYDOWN || pMsg->message == WM_SYSKEYUP || pMsg->message == WM_KEYDOWN) &&
        pMsg->wParam == VK_SPACE && (pMsg->lParam & (1 << 29)) && this->GetSafeHwnd() &&
        ::IsWindow(this->m_hWnd)) {
      const bool bPopup = (this->GetStyle() & WS_POPUP) != 0;
      // The menu opens on the key going down; the release is only swallowed.
      if (pMsg->message != WM_SYSKEYUP) {
        HWND hActive = ::GetActiveWindow();
        if ((hActive == this->m_hWnd || !(::GetWindowLongW(hActive, GWL_STYLE) & WS_POPUP)) && bPopup &&
            (this->GetStyle() & WS_SYSMENU))
          TrackSystemMenu(nullptr, TRUE);
      }
      return bPopup;
    }
    return TBase::PreTranslateMessage(pMsg);
  }

  BYTE GetStateFlags() const { return m_nStateFlags; }
  const CRect& GetGripRect() const { return m_rcGrip; }

protected:
  void PostNcDestroy() override {
    // Cleared before the base call, since an MFC window class may delete its object in
    // PostNcDestroy.
    m_nStateFlags &= BYTE(~kAlive);
    TBase::PostNcDestroy();
  }

  // All three conditions must hold; otherwise the callers invalidate no more than the grip.
  bool WantsFullRepaint() {
    return g_PaintManager->PaintCustomBackground(this, 0) && CSolPaintManager::GetDisplayBitsPerPixel() > 8 &&
           this->IsWindowVisible();
  }

  // A client area of 400 by 300 with scroll bar metrics of 17 gives the rectangle from (383, 283)
  // to (400, 300).
  void ComputeGripRect() {
    CRect rc;
    this->GetClientRect(&rc);
    m_rcGrip.SetRect(rc.right - ::GetSystemMetrics(SM_CXVSCROLL),
                     rc.bottom - ::GetSystemMetrics(SM_CYHSCROLL), rc.right, rc.bottom);
  }

  static bool IsStaticClass(HWND hWnd) {
    // A longer class name is cut to 15 characters and so can't equal the six letters compared
    // here. If the call fails, the zeroed buffer doesn't match either.
    wchar_t name[16] = {};
    ::GetClassNameW(hWnd, name, 16);
    return !::lstrcmpiW(name, L"static");
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    m_nStateFlags |= kAlive;
    switch (message) {
      case WM_DESTROY:
        // The window must still exist for its placement to be read, so this happens before the
        // message goes on.
        if (m_nStateFlags & kSaveOnDestroy) SaveWindowPlacement();
        break;
      case WM_SIZE: {
        const bool bFull = WantsFullRepaint();
        const bool bGrip = (m_nStateFlags & kGripShown) != 0;
        // m_rcGrip still holds the old corner here. Without this, a growing window would keep the
        // old grip's image inside its client area.
        if (bGrip && !m_rcGrip.IsRectEmpty() && !bFull) this->InvalidateRect(&m_rcGrip, TRUE);
        const LRESULT lResult = TBase::WindowProc(message, wParam, lParam);
        if (bGrip) {
          ComputeGripRect();
          if (bFull)
            this->Invalidate(TRUE);
          else
            this->InvalidateRect(&m_rcGrip, TRUE);
        } else if (bFull) {
          this->Invalidate(TRUE);
        }
        // A zero width or height, as in a minimised window, leaves nothing to paint.
        if (bFull && LOWORD(lParam) && HIWORD(lParam)) CSolPaintManager::PassPaintMessages();
        return lResult;
      }
      case WM_PAINT: {
        // Its constructor and destructor begin and end painting, which validates the update region
        // even when nothing is drawn. The base never sees WM_PAINT.
        CPaintDC dc(this);
        if (g_PaintManager->PaintCustomBackground(this, 0)) {
          // The child areas have to leave the clipping region before the background is drawn, or
          // it would paint over them.
          CSolPaintManager::ExcludeChildAreas(dc.GetSafeHdc(), this->m_hWnd,
                                              &CSolPaintManager::TransparentChildFilter);
          g_PaintManager->EraseWindowBackground(TRUE, dc, this, 0);
        }
        if ((m_nStateFlags & kGripShown) && !this->IsZoomed()) {
          ComputeGripRect();
          g_PaintManager->PaintSizeGrip(dc, m_rcGrip, this, 0);
        }
        return 0;
      }
      case WM_ERASEBKGND:
        // Answering 1 reports the background as erased; WM_PAINT draws the custom one itself.
        if ((this->GetStyle() & WS_CLIPCHILDREN) && g_PaintManager->PaintCustomBackground(this, 0)) return 1;
        CSolPaintManager::ExcludeChildAreas(reinterpret_cast<HDC>(wParam), this->m_hWnd,
                                            &CSolPaintManager::TransparentChildFilter);
        break;
      case WM_WINDOWPOSCHANGED: {
        const LRESULT lResult = TBase::WindowProc(message, wParam, lParam);
        if (WantsFullRepaint()) this->Invalidate(TRUE);
        return lResult;
      }
      case WM_NCHITTEST:
        if (m_nStateFlags & kGripShown) {
          POINT pt = {GET_X_LPARAM_(lParam), GET_Y_LPARAM_(lParam)};
          this->ScreenToClient(&pt);
          // The rectangle lies at the client's right edge, which a mirrored window shows on the
          // left, so a right-to-left layout answers with the bottom-left corner.
          ComputeGripRect();
          if (m_rcGrip.PtInRect(pt))
            return (this->GetExStyle() & WS_EX_LAYOUTRTL) ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
        }
        break;
      case WM_NCLBUTTONDOWN:
      case WM_NCRBUTTONDOWN:
        // Pressing on the system menu icon is swallowed; the menu opens when the button is
        // released.
        if (wParam == HTSYSMENU) return 0;
        if (message == WM_NCRBUTTONDOWN && wParam == HTCAPTION) {
          POINT pt;
          ::GetCursorPos(&pt);
          TrackSystemMenu(&pt, FALSE);
          return 0;
        }
        break;
      case WM_NCLBUTTONUP:
        if (wParam == HTSYSMENU) {
          TrackSystemMenu(nullptr, FALSE);
          return 0;
        }
        break;
      case WM_NCRBUTTONUP:
        if (wParam == HTCAPTION) {
          POINT pt;
          ::GetCursorPos(&pt);
          TrackSystemMenu(&pt, FALSE);
          return 0;
        }
        if (wParam == HTSYSMENU) {
          TrackSystemMenu(nullptr, FALSE);
          return 0;
        }
        break;
      case WM_TIMER:
        if (wParam == nTimerId) {
          CSolSystemMenuPopups* pPopups = CSolSystemMenuPopups::Installed();
          // The first tick after tracking ends stops the timer. Each tick of this timer is
          // consumed, whether or not the menu is still open.
          if (pPopups == nullptr || !pPopups->IsMenuTracking()) {
            m_nStateFlags &= BYTE(~kMenuOpen);
            this->KillTimer(nTimerId);
          }
          return 0;
        }
        break;
      case WM_CTLCOLORMSGBOX:
      case WM_CTLCOLORDLG:
        return reinterpret_cast<LRESULT>(SolGetDialogBackgroundBrush());
      case WM_CTLCOLORSTATIC:
        // Read-only and disabled edit controls send this message too; they fall through to the
        // base and keep its colours.
        if (IsStaticClass(reinterpret_cast<HWND>(lParam))) {
          ::SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
          // A child dialog over a custom background gets a hollow brush, so the static's own fill
          // does not cover what is painted there.
          if ((this->GetStyle() & WS_CHILD) && g_PaintManager->PaintCustomBackground(this, 0))
            return reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
          return reinterpret_cast<LRESULT>(SolGetDialogBackgroundBrush());
        }
        break;
      default:
        break;
    }
    return TBase::WindowProc(message, wParam, lParam);
  }

  // Screen coordinates are negative on a monitor left of or above the primary one, so the word is
  // sign-extended: 0xFFF6 becomes -10, not 65526.
  static int GET_X_LPARAM_(LPARAM l) { return int(short(LOWORD(l))); }
  static int GET_Y_LPARAM_(LPARAM l) { return int(short(HIWORD(l))); }

  CString m_strSection;
  CString m_strEntry;
  BYTE m_nStateFlags = 0;
  CRect m_rcGrip = CRect(0, 0, 0, 0);
};
