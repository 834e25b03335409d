// Container bars: docking a resizable bar beside another docked one puts both into a
// CSolDynControlBar, a docked resizable bar whose client area is a CSolDockDynBar holding the
// two in rows like a frame's dock bar. The dynamic dock bar shares its client area among its
// rows and bars (ContainerLayoutRules.h); when bars leave, the container collapses: with none
// left it is destroyed, with one left that bar takes its place and size. Containers nest.
#pragma once

#include <windows.h>

#include <vector>

#include "toolkit/bars/CSolControlBar.h"
#include "toolkit/bars/CSolDockBar.h"
#include "toolkit/bars/rules/ContainerLayoutRules.h"

class CSolDockDynBar : public CSolDockBar {
  DECLARE_DYNCREATE(CSolDockDynBar)
public:
  explicit CSolDockDynBar(int nRingNo = 0);

  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  CWnd* GetAutoHideArea() override;
  void SuspendLayout(bool bSuspend) override;
  void RecalcNestedLayout() override;
  void CollapseNestedContainers() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Every bar of the array from entry 1 on.
  virtual void CollectBars(std::vector<CControlBar*>& bars) const;

  // Rows are horizontal strips for the top and bottom ids, columns otherwise.
  bool IsHorizontal() const;
  // The array as the layout rules see it: entries and the bars' sizes in this orientation.
  void BuildLayoutTable(std::vector<int>& entries, std::vector<kv::toolkit::ContainedBar>& bars,
                        std::vector<CControlBar*>& windows) const;
  // The container around this dock bar and the dock bar that holds the container.
  CControlBar* GetContainer() const;

  bool m_bRemovedFromFrameList;

protected:
  DECLARE_MESSAGE_MAP()
};

class CSolDynControlBar : public CSolControlBar {
  DECLARE_DYNCREATE(CSolDynControlBar)
public:
  CSolDynControlBar();

  CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
  BOOL IsBarWithGripper(bool* pbCaptionAtTop = nullptr, bool* pbHasText = nullptr) const override;
  void ShowBar(BOOL bShow, BOOL bDelay) override;
  int GetMinWidth() const override;
  int GetMinHeight() const override;
  CSize QuerySizeHint() override;
  BOOL CanTabWith(CSolControlBar* pBar) const override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual CSize CalcMinSize() const;
  virtual CSolDockDynBar* CreateInnerDockBar();

  CSolDockDynBar* m_pInnerDockBar;
};
