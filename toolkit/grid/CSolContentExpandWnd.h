// A small top-most pop-up that a host window (a grid) places over one of its rectangles. In
// content mode it shows the whole of an item the host clips, painted by the host on request,
// with corner marks or a dotted outline around it; in marker mode (a rectangle of zero width
// or height) it draws an insertion line of dots and arrow heads. It passes clicks, the wheel
// and, when asked, moves and drops through to the host, so that it never gets in the way.
// Activate shows it, Deactivate hides it; one object serves any number of activations.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CRect.h"
#include "platform/mfc/gdi/CBrush.h"
#include "platform/mfc/gdi/CRgn.h"
#include "platform/mfc/window/CWnd.h"
#include "toolkit/controls/common/CSolMouseCaptureSink.h"

class CDC;
class COleDropTarget;
class CSolRedirectOleDropTarget;

// What the pop-up sends its host with "CSolContentExpandWnd::g_nMsgPaintItemContent" (the
// address in WPARAM): paint the item into this DC at this rectangle. A non-zero answer says
// the host painted it.
struct CSolContentExpandPaintRequest {
  CDC* m_pDC;
  CRect m_rcItem;
};

class CSolContentExpandWnd : public CWnd, public CSolMouseCaptureSink {
  DECLARE_DYNAMIC(CSolContentExpandWnd)
public:
  static constexpr const wchar_t* kClassName = L"Solvane-ContentExpandWnd";
  static UINT g_nMsgPaintItemContent;

  // Expand flags.
  enum : DWORD {
    kRedirectLButtonDown = 0x00000001,
    kRedirectMButtonDown = 0x00000002,
    kRedirectRButtonDown = 0x00000004,
    kRedirectWheel = 0x00000008,
    kRedirectMouseMove = 0x00000010,
    kTransparent = 0x00000020,
    kContent = 0x00000040,
    kDots = 0x00000080,
    kMarks = 0x00000100,
    kInvalidateHost = 0x00000400,
    kFromScreen = 0x00000800,
    kHollow = 0x00001000,
    kNoCapture = 0x00002000,
    kRedirectLButtonUp = 0x00004000,
    kRedirectMButtonUp = 0x00008000,
    kRedirectRButtonUp = 0x00010000,
    kRedirectLButtonDblClk = 0x00020000,
    kRedirectMButtonDblClk = 0x00040000,
    kRedirectRButtonDblClk = 0x00080000,
    kReturnHostAnswer = 0x00100000,
    kStayShown = 0x00200000,
    kDefaultAfterRedirect = 0x00400000,
    kAnswerMouseActivate = 0x00800000,
    kMouseActivateMask = 0x07000000,
    kResetFlags = 0x4F,
  };

  CSolContentExpandWnd();
  ~CSolContentExpandWnd() override;

  static BOOL RegisterWindowClass();

  // Shows the pop-up over rcItem (host client coordinates). With a drop target, drops on the
  // pop-up go to it, given pWndOverride (when set) as their window. FALSE when the class or
  // the window cannot be made; the pop-up is then hidden and reset.
  BOOL Activate(const CRect& rcItem, CWnd* pWndHost, DWORD dwFlags, COleDropTarget* pDropTarget = nullptr,
                CWnd* pWndOverride = nullptr);
  void Deactivate();
  void ResetState();
  void ReleaseDropTarget();
  BOOL IsActive() const { return m_hWnd != nullptr; }

  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // State bits.
  enum : BYTE {
    kStateCreating = 0x01,
    kStateVertical = 0x02,
  };
  BYTE m_nState = 0;
  CRect m_rcWindow;
  CRect m_rcItem;
  CWnd* m_pWndHost = nullptr;
  DWORD m_dwExpandFlags = kResetFlags;
  CRgn m_rgnDecoration;
  CRgn m_rgnWindow;
  CRgn m_rgnItem;
  CBrush m_brDecoration;
  CSolRedirectOleDropTarget* m_pDropTarget = nullptr;

protected:
  void BuildShapeRegions();
  void ApplyWindowRegion(BOOL bRedraw);
  // The message is a mouse message whose redirect bit is set.
  bool IsRedirected(UINT message) const;

  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnPaint();
  afx_msg LRESULT OnNcHitTest(CPoint point);
  DECLARE_MESSAGE_MAP()

private:
  HWND m_hWndHost = nullptr;  // the host's handle: a host gone is found with IsWindow
  bool m_bDeactivating = false;
};
