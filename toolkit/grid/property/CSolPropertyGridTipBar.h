// The property grid's tip bar: the focused item's name in bold and its description below,
// word-wrapped, inside a sunken border under a splitter strip. Dragging the strip resizes the
// bar between its minimum and maximum height (3 and 400 pixels); an inverted line follows the
// pointer and the new height applies when the button is released.
#pragma once

#include "platform/mfc/base/CString.h"
#include "platform/mfc/window/CWnd.h"

struct AFX_SIZEPARENTPARAMS;
class CDC;
class CSolPropertyGridCtrl;

class CSolPropertyGridTipBar : public CWnd {
  DECLARE_DYNAMIC(CSolPropertyGridTipBar)
public:
  enum : BYTE { kAutoDelete = 0x01 };
  static constexpr const wchar_t* kClassName = L"Solvane-PropertyTipBar";

  explicit CSolPropertyGridTipBar(CSolPropertyGridCtrl* pCtrl = nullptr);
  ~CSolPropertyGridTipBar() override;

  virtual BOOL Create(CWnd* pParent, BOOL bVisible);
  virtual CString GetTitleText();
  virtual CString GetDescriptionText();
  virtual BOOL OnQuerySetCursor(int x, int y);
  virtual BOOL IsResizable() const;
  virtual BOOL IsTrackerShown() const { return (m_nFlags & kFlagTrackerShown) != 0; }
  virtual void ToggleTracker();
  virtual void HideTracker();
  virtual CRect GetSplitterRect();
  virtual int GetMinHeight() const { return m_nMinHeight; }
  virtual void SetMinHeight(int n) { m_nMinHeight = n; }
  virtual int GetMaxHeight() const { return m_nMaxHeight; }
  virtual void SetMaxHeight(int n) { m_nMaxHeight = n; }
  virtual int GetSplitterHeight() const { return m_nSplitterHeight; }
  virtual void SetSplitterHeight(int n) { m_nSplitterHeight = n; }
  virtual void SetPropertyGridCtrl(CSolPropertyGridCtrl* pCtrl) { m_pCtrl = pCtrl; }
  virtual CSolPropertyGridCtrl* GetPropertyGridCtrl() const { return m_pCtrl; }

  int GetPendingHeight() const { return m_nPendingHeight; }
  BOOL IsTracking() const { return m_nTracking != 0; }
  HCURSOR GetSplitterCursor() const { return m_hCursor; }
  static BOOL RegisterWndClass();

  BYTE m_nOptions = 0;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  void Paint();
  void PaintInto(CDC& screen, const CRect& client);
  void OnSizeParent(AFX_SIZEPARENTPARAMS* pLayout);
  int ClampHeight(int h) const;
  // The pending height for the pointer at y (client coordinates), the tracker moved with it.
  void TrackTo(int y);

  enum : BYTE { kFlagReleasing = 0x01, kFlagTrackerShown = 0x02 };

  CSolPropertyGridCtrl* m_pCtrl;
  int m_nSplitterHeight;
  int m_nMinHeight = 3;
  int m_nMaxHeight = 400;
  int m_nPendingHeight = -1;
  HCURSOR m_hCursor = nullptr;
  bool m_bOwnCursor = false;
  int m_nTracking = 0;
  BYTE m_nFlags = 0;
};
