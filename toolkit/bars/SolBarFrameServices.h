// What the bars and the rest of the toolkit do with frames: enumerate a frame's toolkit bars
// by a filter mask, make a frame's docking toolkit-aware, lay out a frame's children with the
// reposition query, test a frame for context help, print preview and in-place activation, show
// a command's status text, and run the thread's idle processing. The popup menus below the bars
// reach the last three through the frame services the bars install.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/mfc/base/CRect.h"

class CWnd;
class CFrameWnd;
class CSolControlBar;
class CObject;

// The record sent with "CSolControlBar::g_nMsgQueryRepositionCalcEffect" to every child of a
// window being laid out; a child that keeps out of a query sets the exclude bit.
struct QueryRepositionCalcEffectData {
  QueryRepositionCalcEffectData(UINT nKind, CWnd* pParent, UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver,
                                RECT* pRectParam, const RECT* pRectClient, bool bStretch)
      : m_wFlags(WORD(nKind & 0x0F)),
        m_pParentWnd(pParent),
        m_nIDFirst(nIDFirst),
        m_nIDLast(nIDLast),
        m_nIDLeftOver(nIDLeftOver),
        m_pRectParam(pRectParam),
        m_pRectClient(pRectClient),
        m_bStretch(bStretch ? 1 : 0) {}
  UINT GetQueryKind() const { return m_wFlags & 0x0F; }
  bool IsQuery() const { return GetQueryKind() == 1; }
  bool IsExcluded() const { return (m_wFlags & 0x10) != 0; }
  void SetExcluded(bool bExcluded) { m_wFlags = WORD(bExcluded ? (m_wFlags | 0x10) : (m_wFlags & ~0x10)); }

  WORD m_wFlags;
  CWnd* m_pParentWnd;
  UINT m_nIDFirst, m_nIDLast, m_nIDLeftOver;
  RECT* m_pRectParam;
  const RECT* m_pRectClient;
  BYTE m_bStretch : 1;
};

// The bar alignment of each frame-edge dock bar id; 0 for any other id.
class CSolDockBarStyleMap {
public:
  static DWORD Lookup(UINT nDockBarID);
};

// The toolkit bars of the frame that pass the mask (x, y in screen coordinates for the point
// bits), the excluded bar and what lies inside it left out. The list is walked on a copy taken
// under the bar-list lock; a bar destroyed while another is asked about is skipped.
void EnumerateFrameBars(CSolControlBar* pExclude, CFrameWnd* pFrame, std::vector<CSolControlBar*>& bars,
                        DWORD dwMask, int x = 0, int y = 0);

// The framework's docking on the frame with the toolkit's dock bars for the four sides (top,
// bottom, left, right; the first side the style lacks ends it with FALSE) and, asked to, the
// toolkit's floating frames. A frame already set up keeps its dock bars.
bool FrameEnableDocking(CFrameWnd* pFrame, DWORD dwDockStyle, bool bToolkitFloatingFrames);

// The frame's reposition of its children (kind reposDefault, reposQuery or reposExtra) after
// asking each child whether it takes part: a child that sets the exclude bit of a query keeps
// its space in the result.
void RepositionBarsWithQuery(CWnd* pParent, UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nKind,
                             RECT* pRectParam, const RECT* pRectClient = nullptr, BOOL bStretch = TRUE);

bool IsFrameInHelpMode(CWnd* pWnd);
bool IsFrameInPrintPreview(CFrameWnd* pFrame);
bool IsOleInPlaceActiveInFrame(CFrameWnd* pFrame);
// The frame-features map: frames exempt from bar dragging and immediate layouts.
void RegisterFrameFeatures(CFrameWnd* pFrame, WORD wValue);
void UnregisterFrameFeatures(CFrameWnd* pFrame);
bool LookupFrameFeatures(CFrameWnd* pFrame, bool* pbValue);
BOOL InvokeThreadOnIdle(LONG lCount);
// The command's status text: its command item's text in the frame's status bar (the pane of
// ID_SEPARATOR), or WM_SETMESSAGESTRING to the frame (always for AFX_IDS_IDLEMESSAGE).
void SetFrameStatusMessage(CWnd* pWnd, UINT nCmdID);
// Whether toolkit command texts go straight into status bars (on by default).
extern bool g_bStatusTextFromCommands;
void DeleteWindowObjects(std::vector<CWnd*>& objects);
bool ShowBarById(CFrameWnd* pFrame, UINT nBarID, bool bNoHide);
CWnd* GetTopLevelWindowOf(CWnd* pWnd);
// Whether the window or one of its descendants hosts an OLE control; the window's
// WF_OLECTLCONTAINER flag follows the answer, and a frame's floating frames are brought up to
// date too. This class library has no control sites, so no window hosts one.
bool UpdateOleControlContainerFlags(CWnd* pWnd);

// Makes the menus reach these services (done by the first bar).
void InstallBarFrameServices();
