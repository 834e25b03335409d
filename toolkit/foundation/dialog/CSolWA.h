// The anchoring layer of the resizable dialog: every registered child keeps its edges at
// fixed percentages of the client size plus fixed offsets, and the dialog's size at its first
// WM_SIZE becomes its minimum tracking size.
#pragma once

#include <windows.h>

#include <map>
#include <vector>

#include "toolkit/foundation/dialog/CSolWS.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/rules/WindowAnchorRules.h"

// Keeps registered child windows in proportion as the dialog is resized. AddAnchor turns a child's
// current rectangle into a record measured against the client size of that moment, so a child must
// already stand where it belongs when it is registered. ArrangeLayout turns the records back into
// rectangles for a new client size. WindowProc drives this: the first WM_SIZE that is not a
// minimise fixes the minimum tracking size, later ones rearrange the children, and destruction
// empties the map.
template <class TBase>
class CSolWA : public TBase {
public:
  // Size-flag bits.
  enum : BYTE { kSized = 0x01, kUseMaxTrack = 0x02, kUseMinTrack = 0x04, kUseMaxPosition = 0x08 };

  CSolWA() = default;
  explicit CSolWA(UINT nIDTemplate, CWnd* pParentWnd = nullptr) : TBase(nIDTemplate, pParentWnd) {}
  ~CSolWA() override { m_anchors.clear(); }

  // Works only on a live direct child of a live dialog, so it must run after the window is
  // created. Leaving both tlx and tly at -1 is refused.
  virtual BOOL AddAnchor(HWND hWndChild, int tlx, int tly, int brx = -1, int bry = -1) {
    if (tlx == -1 && tly == -1) return FALSE;
    if (!this->GetSafeHwnd() || !::IsWindow(this->m_hWnd) || !::IsWindow(hWndChild)) return FALSE;
    if (::GetParent(hWndChild) != this->m_hWnd || !(::GetWindowLongW(hWndChild, GWL_STYLE) & WS_CHILD))
      return FALSE;
    CRect rcClient, rcChild;
    this->GetClientRect(&rcClient);
    ::GetWindowRect(hWndChild, &rcChild);
    // The child's rectangle comes in screen coordinates and must be in client coordinates before
    // it is measured against the client size.
    this->ScreenToClient(&rcChild);
    auto record = kv::toolkit::MakeAnchorRecord({rcChild.left, rcChild.top, rcChild.right, rcChild.bottom},
                                                rcClient.Width(), rcClient.Height(), tlx, tly, brx, bry);
    if (!record) return FALSE;
    // The handle is the key, so registering a child again replaces its record.
    m_anchors[hWndChild] = *record;
    return TRUE;
  }
  BOOL AddAnchor(UINT nID, int tlx, int tly, int brx = -1, int bry = -1) {
    HWND hWnd = ::GetDlgItem(this->m_hWnd, int(nID));
    return hWnd ? AddAnchor(hWnd, tlx, tly, brx, bry) : FALSE;
  }

  virtual void ArrangeLayout(int cx = -1, int cy = -1) {
    // One negative value is enough to have both measured: ArrangeLayout(300, -1) ignores the 300.
    if (cx < 0 || cy < 0) {
      CRect rc;
      this->GetClientRect(&rc);
      cx = rc.Width();
      cy = rc.Height();
    }
    HDWP hDwp = ::BeginDeferWindowPos(int(m_anchors.size()));
    std::vector<HWND> dead;
    for (const auto& [hWnd, record] : m_anchors) {
      if (!::IsWindow(hWnd)) {
        // Erasing here would invalidate the loop's iterator, so dead handles are collected and
        // removed after the loop.
        dead.push_back(hWnd);
        continue;
      }
      const kv::toolkit::IntRect r = kv::toolkit::MakeAnchoredRect(record, cx, cy);
      if (CSolPaintManager::IsTransparentChildControl(hWnd)) {
        // Drawn over the dialog's background: moved at once and redrawn whole, so that no
        // stale background stays behind.
        ::MoveWindow(hWnd, r.left, r.top, r.width(), r.height(), TRUE);
        ::RedrawWindow(hWnd, nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_VALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW |
                           RDW_ERASENOW | RDW_NOFRAME);
      } else if (hDwp) {
        // The returned handle can differ from the one passed in, so it must replace hDwp for the
        // next child.
        hDwp = ::DeferWindowPos(hDwp, hWnd, nullptr, r.left, r.top, r.width(), r.height(),
                                SWP_NOZORDER | SWP_NOACTIVATE);
      } else {
        ::SetWindowPos(hWnd, nullptr, r.left, r.top, r.width(), r.height(), SWP_NOZORDER | SWP_NOACTIVATE);
      }
    }
    if (hDwp) ::EndDeferWindowPos(hDwp);
    for (HWND hWnd : dead) m_anchors.erase(hWnd);
  }

  BYTE GetSizeFlags() const { return m_nSizeFlags; }
  CSize GetMinTrackSize() const { return m_sizeMinTrack; }
  size_t GetAnchorCount() const { return m_anchors.size(); }

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_GETMINMAXINFO: {
        // Until the first size is known m_sizeMinTrack is 0 by 0, so the system's own limits
        // stand.
        if (!(m_nSizeFlags & kSized)) return 0;
        auto* pInfo = reinterpret_cast<MINMAXINFO*>(lParam);
        if (m_nSizeFlags & kUseMinTrack) pInfo->ptMinTrackSize = {m_sizeMinTrack.cx, m_sizeMinTrack.cy};
        if (m_nSizeFlags & kUseMaxTrack) pInfo->ptMaxTrackSize = {m_sizeMaxTrack.cx, m_sizeMaxTrack.cy};
        if (m_nSizeFlags & kUseMaxPosition) {
          pInfo->ptMaxPosition = {m_ptMaxPosition.x, m_ptMaxPosition.y};
          pInfo->ptMaxSize = {m_sizeMax.cx, m_sizeMax.cy};
        }
        return 0;
      }
      case WM_SIZE: {
        const LRESULT lResult = TBase::WindowProc(message, wParam, lParam);
        // A minimised window has no useful client size; going on could fix the minimum at the
        // icon's size.
        if (wParam == SIZE_MINIMIZED) return lResult;
        if (!(m_nSizeFlags & kSized)) {
          CRect rc;
          // Tracking sizes count the whole window with its frame, hence the window rectangle. A
          // dialog first sized at 400 by 300 can't be dragged smaller than that.
          this->GetWindowRect(&rc);
          m_sizeMinTrack = CSize(rc.Width(), rc.Height());
          m_nSizeFlags |= kSized;
          ArrangeLayout(-1, -1);
        } else if (wParam != SIZE_MAXSHOW && wParam != SIZE_MAXHIDE) {
          // WM_SIZE carries the new client width and height in lParam, so nothing has to be
          // measured.
          ArrangeLayout(LOWORD(lParam), HIWORD(lParam));
        }
        return lResult;
      }
      default: {
        // Taken before the base call, because handling WM_NCDESTROY can detach the object from its
        // handle.
        HWND hWnd = this->m_hWnd;
        const LRESULT lResult = TBase::WindowProc(message, wParam, lParam);
        if ((message == WM_DESTROY || message == WM_NCDESTROY) && CWnd::FromHandlePermanent(hWnd) == this)
          m_anchors.clear();
        return lResult;
      }
    }
  }

  // The handles are not owned; a child destroyed earlier stays listed until the next
  // ArrangeLayout.
  std::map<HWND, kv::toolkit::AnchorRecord> m_anchors;
  // The minimum is selected from the start but takes effect only once kSized is set.
  BYTE m_nSizeFlags = kUseMinTrack;
  CSize m_sizeMinTrack = CSize(0, 0);
  CSize m_sizeMaxTrack = CSize(0, 0);
  CPoint m_ptMaxPosition = CPoint(0, 0);
  CSize m_sizeMax = CSize(0, 0);
};
