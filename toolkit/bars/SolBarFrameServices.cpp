/*
 * Finds, docks, lays out and destroys a frame's bars, and answers the menus' questions about
 * frames. Calls from the menus arrive with window handles at one static service object, which
 * turns them into CWnd pointers and forwards them to the free functions here. That object must be
 * installed with InstallBarFrameServices before the menus can reach it. The state kept between
 * calls is that object, the status text switch and a map from frames to feature values. Several
 * functions send messages in the middle of a walk, so a handler may destroy windows, and the order
 * of checks around those calls matters.
 */
#include "toolkit/bars/SolBarFrameServices.h"

#include <algorithm>

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/base/CMapPtrToWord.h"
#include "platform/mfc/base/CSingleLock.h"
#include "platform/mfc/base/CWinThread.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CMiniDockFrameWnd.h"
#include "toolkit/bars/CSolMiniDockFrameWnd.h"
#include "platform/mfc/window/CMiniFrameWnd.h"
#include "platform/mfc/window/CPreviewView.h"
#include "platform/mfc/window/CStatusBar.h"
#include "platform/mfc/window/CWinApp.h"
#include "toolkit/bars/CSolControlBar.h"
#include "toolkit/bars/CSolDockBar.h"
#include "toolkit/bars/rules/BarFilterRules.h"
#include "toolkit/controls/popup/FrameServices.h"
#include "toolkit/foundation/command/CSolCmdManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

using kv::toolkit::BarFilterFacts;

bool g_bStatusTextFromCommands = true;

namespace {

// Bounds the climbs through parent windows and the descent through children, so that an odd or
// circular chain cannot hold the thread.
constexpr int kParentGuard = 64;

// The map is built on first use. Its keys are plain frame pointers that it does not own, so an
// entry stays until UnregisterFrameFeatures removes it.
CMapPtrToWord& FrameFeatures() {
  static CMapPtrToWord map;
  return map;
}

// Whether the point passes the bar's point bits; the hit test is asked last.
bool PassesPointBits(CSolControlBar* pBar, DWORD dwMask, int x, int y, bool* pbStop) {
  CWnd* pRectWnd = pBar;
  // A floating bar is measured by the frame around it, so a point on that frame's border or
  // caption counts as well. The same window answers the hit test below.
  if (pBar->IsFloating())
    if (CFrameWnd* pFrame = pBar->GetParentFrame()) pRectWnd = pFrame;
  CRect rc;
  pRectWnd->GetWindowRect(&rc);
  if (!rc.PtInRect(CPoint(x, y))) return false;
  // This bit wins over the caption, client and hit test bits, which are not looked at once the
  // rectangle holds the point.
  if (dwMask & kv::toolkit::kBarFirstUnderPoint) {
    *pbStop = true;
    return true;
  }
  if (dwMask & kv::toolkit::kBarPointInCaption) {
    CRect rcWindow;
    pBar->GetWindowRect(&rcWindow);
    CRect caption = pBar->m_rcCaption;
    // m_rcCaption is relative to the bar's window and the point is in screen coordinates. A
    // caption starting at (2, 2) in a window at (100, 50) is tested from (102, 52).
    caption.OffsetRect(rcWindow.left, rcWindow.top);
    if (caption.IsRectEmpty() || !caption.PtInRect(CPoint(x, y))) return false;
  }
  if (dwMask & kv::toolkit::kBarPointInClient) {
    CRect client;
    pBar->GetClientRect(&client);
    pBar->ClientToScreen(&client);
    if (!client.PtInRect(CPoint(x, y))) return false;
  }
  if (kv::toolkit::BarMaskHasHitTestBits(dwMask)) {
    const LRESULT code = ::SendMessageW(pRectWnd->m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(x, y));
    // The hit test may have destroyed the bar.
    if (!CSolControlBar::IsBarListed(pBar)) return false;
    if (!kv::toolkit::BarHitCodeMatchesMask(dwMask, int(code))) return false;
  }
  return true;
}

// The services the menus ask of frames.
class CBarFrameServices : public CSolFrameServices {
public:
  void SetFrameStatusMessage(HWND hWnd, UINT nStringId) override {
    ::SetFrameStatusMessage(CWnd::FromHandle(hWnd), nStringId);
  }
  BOOL IsFrameInHelpMode(HWND hWnd) override { return ::IsFrameInHelpMode(CWnd::FromHandle(hWnd)); }
  // The leading :: is needed: the plain name would find this member and call it again without end.
  BOOL InvokeThreadOnIdle(LONG lCount) override { return ::InvokeThreadOnIdle(lCount); }
};

// Replaces the frame's dock bar of one side by the toolkit's frame-edge dock bar.
bool ReplaceDockBar(UINT nID, DWORD dwDockStyle, CFrameWnd* pFrame) {
  const DWORD dwSide = CSolDockBarStyleMap::Lookup(nID);
  // Only the alignment bits decide. For the top bar 0x2800 leaves 0x2000 under CBRS_ALIGN_ANY, so
  // the style must carry that bit; an unknown id gives 0 and fails here.
  if (!(dwSide & dwDockStyle & CBRS_ALIGN_ANY)) return false;
  CControlBar* pOld = pFrame->GetControlBar(nID);
  // A toolkit dock bar is kept with whatever is docked in it, which makes a repeated call harmless
  // to the layout.
  if (pOld && pOld->IsKindOf(RUNTIME_CLASS(CSolDockOuterBar))) return true;
  if (pOld) {
    // The frame and the bar let go of each other before the window is destroyed, so the teardown
    // does not work on a frame list that still names the bar.
    pFrame->RemoveControlBar(pOld);
    pOld->m_pDockSite = nullptr;
    // Read before DestroyWindow, because an auto-deleting bar frees itself there and the pointer
    // is then dead.
    const BOOL bAutoDelete = pOld->m_bAutoDelete;
    if (pOld->m_hWnd) pOld->DestroyWindow();
    if (!bAutoDelete) delete pOld;
  }
  auto* pNew = new CSolDockOuterBar;
  if (!pNew->Create(pFrame, dwSide | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, nID)) {
    delete pNew;
    return false;
  }
  // Set only once creation has succeeded. Until then this function owns the bar and deletes it
  // itself; afterwards the bar goes with its window.
  pNew->m_bAutoDelete = TRUE;
  return true;
}

}  // namespace

// ReplaceDockBar uses the value twice, as the test against the docking style and as part of the
// new bar's window style.
DWORD CSolDockBarStyleMap::Lookup(UINT nDockBarID) {
  switch (nDockBarID) {
    case AFX_IDW_DOCKBAR_TOP:
      return 0x2800;
    case AFX_IDW_DOCKBAR_BOTTOM:
      return 0x8200;
    case AFX_IDW_DOCKBAR_LEFT:
      return 0x1400;
    case AFX_IDW_DOCKBAR_RIGHT:
      return 0x4100;
    default:
      return 0;
  }
}

void EnumerateFrameBars(CSolControlBar* pExclude, CFrameWnd* pFrame, std::vector<CSolControlBar*>& bars,
                        DWORD dwMask, int x, int y) {
  // Cleared before the mask is checked, so a mask that lacks one of its groups gives an empty
  // result and not the caller's old content.
  bars.clear();
  if (!kv::toolkit::BarMaskHasAllGroups(dwMask)) return;
  CSingleLock lock(&CSolControlBar::BarListLock(), TRUE);
  // A copy: a bar destroyed by a hit test below leaves the list, not the walk.
  const std::vector<CSolControlBar*> list = CSolControlBar::BarListSnapshot();
  // The excluded bar's handle is read only while the bar is still listed, so a pointer to a
  // destroyed bar is compared but not followed.
  const HWND hExclude = pExclude && CSolControlBar::IsBarListed(pExclude) ? pExclude->m_hWnd : nullptr;
  for (CSolControlBar* pBar : list) {
    // The list check must come first: it works on the pointer alone, while the tests after it read
    // the bar.
    if (!CSolControlBar::IsBarListed(pBar) || !pBar->m_hWnd || !::IsWindow(pBar->m_hWnd)) continue;
    if (pBar == pExclude || (hExclude && ::IsChild(hExclude, pBar->m_hWnd))) continue;
    if (pBar->IsStandalone() || pBar->GetDockSiteFrame() != pFrame) continue;
    // kBarAll takes every bar that got this far, without collecting facts or testing the point.
    if (dwMask != kv::toolkit::kBarAll) {
      BarFilterFacts facts;
      facts.fixed = pBar->IsFixedMode() != FALSE;
      facts.minimizedOnRow = !facts.fixed && pBar->IsMinimizedOnRow();
      facts.visible = pBar->IsVisible() != FALSE;
      facts.windowVisible = ::IsWindowVisible(pBar->m_hWnd) != FALSE;
      facts.floating = pBar->IsFloating() != FALSE;
      facts.dockBarId = pBar->GetDockBarID();
      if (!kv::toolkit::BarPassesMaskGroups(dwMask, facts)) continue;
      if (kv::toolkit::BarMaskHasPointBits(dwMask)) {
        bool bStop = false;
        if (!PassesPointBits(pBar, dwMask, x, y, &bStop)) continue;
        // The first bar under the point ends the walk, so the order of the bar list decides
        // between overlapping bars.
        if (bStop) {
          bars.push_back(pBar);
          break;
        }
      }
    }
    if (std::find(bars.begin(), bars.end(), pBar) == bars.end()) bars.push_back(pBar);
  }
}

bool FrameEnableDocking(CFrameWnd* pFrame, DWORD dwDockStyle, bool bToolkitFloatingFrames) {
  if (!pFrame || !pFrame->m_hWnd) return false;
  // The framework's call comes first, since the loop below then swaps the dock bars it finds for
  // the toolkit's.
  pFrame->EnableDocking(dwDockStyle);
  const UINT sides[] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT,
                        AFX_IDW_DOCKBAR_RIGHT};
  // With CBRS_ALIGN_TOP | CBRS_ALIGN_LEFT the top is replaced, the bottom returns false, and
  // neither the left side nor the floating frame class is reached.
  for (UINT nID : sides)
    if (!ReplaceDockBar(nID, dwDockStyle, pFrame)) return false;
  if (bToolkitFloatingFrames) {
    // The toolkit's floating frame.
    CSolMiniDockFrameWnd::RegisterAsToolkitClass();
    CRuntimeClass* pClass = CSolToolkitClasses::Get().pMiniDockFrameWnd;
    pFrame->m_pFloatingFrameClass = pClass ? pClass : RUNTIME_CLASS(CMiniDockFrameWnd);
  }
  return true;
}

void RepositionBarsWithQuery(CWnd* pParent, UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nKind,
                             RECT* pRectParam, const RECT* pRectClient, BOOL bStretch) {
  if (!pParent || !pParent->m_hWnd) return;
  AFX_SIZEPARENTPARAMS layout = {};
  layout.bStretch = bStretch;
  if (pRectClient)
    layout.rect = *pRectClient;
  else
    ::GetClientRect(pParent->m_hWnd, &layout.rect);
  const bool bQuery = nKind == reposQuery;
  // Without a deferred position handle the bars only take their space off layout.rect and do not
  // move. The 8 is a starting size that the system enlarges when needed.
  layout.hDWP = bQuery ? nullptr : ::BeginDeferWindowPos(8);
  HWND hLeftOver = nullptr;
  // Children are asked in Z order, and each takes its space from what the earlier ones left, so
  // changing the Z order changes the layout.
  for (HWND hChild = ::GetTopWindow(pParent->m_hWnd); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
    const UINT nID = UINT(::GetDlgCtrlID(hChild));
    // The left-over window gets neither message; it is placed last, when the remaining rectangle
    // is known. An id of 0 means there is none.
    if (nIDLeftOver != 0 && nID == nIDLeftOver) {
      hLeftOver = hChild;
      continue;
    }
    // Only children with a permanent CWnd object take part.
    if (!CWnd::FromHandlePermanent(hChild)) continue;
    QueryRepositionCalcEffectData query(nKind, pParent, nIDFirst, nIDLast, nIDLeftOver, pRectParam,
                                        pRectClient, bStretch != FALSE);
    ::SendMessageW(hChild, CSolControlBar::g_nMsgQueryRepositionCalcEffect, reinterpret_cast<WPARAM>(&query),
                   0);
    // The exclude bit counts only in a query; in a real layout the child is still sized.
    if (bQuery && query.IsExcluded()) continue;
    if (nID >= nIDFirst && nID <= nIDLast)
      ::SendMessageW(hChild, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
  }
  if (bQuery) {
    if (pRectParam) {
      // Stretched, the answer is the rectangle that remains; otherwise it is the total size the
      // bars asked for, placed at the origin.
      if (bStretch)
        *pRectParam = layout.rect;
      else
        *pRectParam = CRect(0, 0, layout.sizeTotal.cx, layout.sizeTotal.cy);
    }
    return;
  }
  if (hLeftOver) {
    CRect rect(layout.rect);
    // Here the parameter holds margins, not a rectangle: 2 on each side turns (0, 0, 800, 600)
    // into (2, 2, 798, 598).
    if (nKind == reposExtra && pRectParam) {
      rect.left += pRectParam->left;
      rect.top += pRectParam->top;
      rect.right -= pRectParam->right;
      rect.bottom -= pRectParam->bottom;
    }
    if (CWnd* pLeftOver = CWnd::FromHandle(hLeftOver)) pLeftOver->CalcWindowRect(&rect);
    AfxRepositionWindow(&layout, hLeftOver, &rect);
  }
  // The handle is taken from layout again because each deferred move may replace it, or leave null
  // on failure.
  if (layout.hDWP) ::EndDeferWindowPos(layout.hDWP);
}

bool IsFrameInHelpMode(CWnd* pWnd) {
  if (!pWnd || !pWnd->m_hWnd) return false;
  CFrameWnd* pFrame =
      pWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(pWnd) : pWnd->GetParentFrame();
  // Climbs from the nearest frame to the outermost. Mini frames are passed over, so a bar in a
  // floating frame reports the help mode of the frame above it.
  for (int guard = 0; pFrame && guard < kParentGuard; guard++) {
    if (!pFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd)) && pFrame->m_bHelpMode) return true;
    CFrameWnd* pNext = pFrame->GetParentFrame();
    if (pNext == pFrame) break;
    pFrame = pNext;
  }
  return false;
}

bool IsFrameInPrintPreview(CFrameWnd* pFrame) {
  if (!pFrame) return false;
  CView* pView = pFrame->GetActiveView();
  return pView && pView->IsKindOf(RUNTIME_CLASS(CPreviewView));
}

bool IsOleInPlaceActiveInFrame(CFrameWnd* pFrame) {
  if (pFrame && IsFrameInPrintPreview(pFrame)) return false;
  // The class library hosts no in-place active document items: no frame has one.
  return false;
}

// Registering a frame again overwrites its value.
void RegisterFrameFeatures(CFrameWnd* pFrame, WORD wValue) {
  if (pFrame) FrameFeatures().SetAt(pFrame, wValue);
}

// Call this before the frame goes away; otherwise a later frame at the same address would be found
// under the old entry.
void UnregisterFrameFeatures(CFrameWnd* pFrame) { FrameFeatures().RemoveKey(pFrame); }

// The result tells whether the frame is registered, and pbValue whether its value is non-zero.
// pbValue is left untouched for an unregistered frame.
bool LookupFrameFeatures(CFrameWnd* pFrame, bool* pbValue) {
  WORD w = 0;
  if (!pFrame || !FrameFeatures().Lookup(pFrame, w)) return false;
  if (pbValue) *pbValue = w != 0;
  return true;
}

// The application object is asked only when the current thread has no thread object. A non-zero
// result asks for more idle calls.
BOOL InvokeThreadOnIdle(LONG lCount) {
  if (CWinThread* pThread = AfxGetThread()) return pThread->OnIdle(lCount);
  if (CWinApp* pApp = AfxGetApp()) return pApp->OnIdle(lCount);
  return FALSE;
}

void SetFrameStatusMessage(CWnd* pWnd, UINT nCmdID) {
  if (!pWnd || !pWnd->m_hWnd || !::IsWindow(pWnd->m_hWnd)) return;
  CFrameWnd* pFrame = nullptr;
  if (pWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
    pFrame = static_cast<CFrameWnd*>(pWnd);
  else if (pWnd->GetStyle() & WS_CHILD)
    pFrame = pWnd->GetParentFrame();
  // A floating frame hands over to its parent frame, whose status bar should show the text.
  if (pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)) && pFrame->GetParentFrame())
    pFrame = pFrame->GetParentFrame();
  // A window that is neither a frame nor a child has no frame here and receives the message
  // itself.
  CWnd* pTarget = pFrame ? static_cast<CWnd*>(pFrame) : pWnd;
  if (g_bStatusTextFromCommands && nCmdID != AFX_IDS_IDLEMESSAGE && g_CmdManager.Get()) {
    LPCWSTR profile = g_CmdManager->GetProfileNameForWindow(pTarget->m_hWnd);
    CSolCmdItem* pCmd = profile ? g_CmdManager->GetCommand(profile, nCmdID) : nullptr;
    CWnd* pBar = nullptr;
    if (pCmd) {
      if (pFrame)
        pBar = pFrame->GetControlBar(AFX_IDW_STATUS_BAR);
      else
        pBar = CWnd::FromHandlePermanent(::GetDlgItem(pWnd->m_hWnd, AFX_IDW_STATUS_BAR));
    }
    // A command without a matching status bar falls through to the message below. Once the bar is
    // found the function returns, even when it has no ID_SEPARATOR pane.
    if (pBar && pBar->IsKindOf(RUNTIME_CLASS(CStatusBar))) {
      auto* pStatus = static_cast<CStatusBar*>(pBar);
      const int nPane = pStatus->CommandToIndex(ID_SEPARATOR);
      if (nPane >= 0) pStatus->SetPaneText(nPane, pCmd->m_strStatusText.GetString(), TRUE);
      return;
    }
  }
  pTarget->SendMessage(WM_SETMESSAGESTRING, nCmdID);
}

void DeleteWindowObjects(std::vector<CWnd*>& objects) {
  for (CWnd* pWnd : objects) {
    if (!pWnd) continue;
    // Frames and auto-deleting bars delete themselves with their windows.
    const bool bSelfDeleting =
        pWnd->m_hWnd &&
        (pWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ||
         (pWnd->IsKindOf(RUNTIME_CLASS(CControlBar)) && static_cast<CControlBar*>(pWnd)->m_bAutoDelete));
    // The object may be freed by this call, so whether it deletes itself had to be settled before.
    // An object without a window is deleted below, whatever its class.
    if (pWnd->m_hWnd) pWnd->DestroyWindow();
    if (!bSelfDeleting) delete pWnd;
  }
  objects.clear();
}

// The result says that the bar exists, not that it is now visible. bNoHide reaches toolkit bars
// only; other bars are simply toggled.
bool ShowBarById(CFrameWnd* pFrame, UINT nBarID, bool bNoHide) {
  CControlBar* pBar = pFrame ? pFrame->GetControlBar(nBarID) : nullptr;
  if (!pBar) return false;
  if (pBar->IsKindOf(RUNTIME_CLASS(CSolControlBar)))
    static_cast<CSolControlBar*>(pBar)->ToggleOrActivate(bNoHide);
  else
    pFrame->ShowControlBar(pBar, !pBar->IsVisible(), FALSE);
  return true;
}

CWnd* GetTopLevelWindowOf(CWnd* pWnd) {
  if (!pWnd || !pWnd->m_hWnd) return pWnd;
  HWND h = pWnd->m_hWnd;
  // The style is tested before GetParent because that call returns the owner of a popup window;
  // the climb must stop at the popup.
  for (int guard = 0; guard < kParentGuard && (::GetWindowLongW(h, GWL_STYLE) & WS_CHILD); guard++) {
    HWND hParent = ::GetParent(h);
    if (!hParent) break;
    h = hParent;
  }
  return CWnd::FromHandle(h);
}

namespace {

// Depth-first over the windows with class-library objects, bounded by the system's own limit
// on nesting (children are walked, not recursed without end).
bool UpdateOleFlagsOf(CWnd* pWnd, int depth) {
  if (!pWnd || !::IsWindow(pWnd->m_hWnd)) return false;
  bool bHosts = false;  // no window of this class library hosts a control site
  if (depth < kParentGuard) {
    // The recursive call stands left of the || so that every child is visited and gets its flag,
    // even after a sibling has answered true.
    for (HWND h = ::GetWindow(pWnd->m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
      if (CWnd* pChild = CWnd::FromHandlePermanent(h)) bHosts = UpdateOleFlagsOf(pChild, depth + 1) || bHosts;
  }
  if (bHosts)
    pWnd->m_nFlags |= WF_OLECTLCONTAINER;
  else
    pWnd->m_nFlags &= ~WF_OLECTLCONTAINER;
  return bHosts;
}

}  // namespace

bool UpdateOleControlContainerFlags(CWnd* pWnd) {
  if (!pWnd || !::IsWindow(pWnd->GetSafeHwnd())) return false;
  const bool bHosts = UpdateOleFlagsOf(pWnd, 0);
  if (pWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)) && !pWnd->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) {
    // The floating frames that hold the frame's bars are brought up to date as well.
    auto* pFrame = static_cast<CFrameWnd*>(pWnd);
    std::vector<CFrameWnd*> done;
    for (POSITION pos = pFrame->m_listControlBars.GetHeadPosition(); pos;) {
      auto* pBar = static_cast<CControlBar*>(pFrame->m_listControlBars.GetNext(pos));
      if (!pBar || !pBar->m_hWnd || !pBar->m_pDockSite || pBar->IsDockBar()) continue;
      CFrameWnd* pParent = pBar->GetParentFrame();
      if (!pParent || pParent == pFrame || !pParent->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) continue;
      // Several bars can share one floating frame, which needs only one pass.
      if (std::find(done.begin(), done.end(), pParent) != done.end()) continue;
      done.push_back(pParent);
      // The answer is dropped, since the result speaks for the window and its own descendants.
      UpdateOleFlagsOf(pParent, 0);
    }
  }
  return bHosts;
}

void InstallBarFrameServices() {
  static CBarFrameServices services;
  // Services already installed are kept. The static object lives until the program ends, so the
  // stored pointer stays valid.
  if (!CSolFrameServices::Installed()) CSolFrameServices::Installed() = &services;
}
