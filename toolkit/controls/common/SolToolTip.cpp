/*
 * Keeps one tool, with id 1, per tooltip control: the first call creates the window and adds the
 * tool over the owner's client rectangle at that moment, and later calls change its text, width
 * and active state.
 */
#include "toolkit/controls/common/SolToolTip.h"

#include "toolkit/controls/rules/EditRules.h"

BOOL SolSetToolTipText(CToolTipCtrl& tooltip, CWnd* pOwner, LPCWSTR lpszText, BOOL bActivate,
                       int multiLineWidth) {
  if (lpszText == nullptr || *lpszText == 0 || !pOwner || !pOwner->GetSafeHwnd()) return FALSE;
  if (!tooltip.GetSafeHwnd()) {
    if (!tooltip.Create(pOwner)) return FALSE;
    tooltip.Activate(FALSE);
  }
  if (tooltip.GetToolCount() == 0) {
    CRect rc;
    pOwner->GetClientRect(&rc);
    tooltip.AddTool(pOwner, lpszText, &rc, 1);
  }
  tooltip.Pop();
  tooltip.UpdateTipText(lpszText, pOwner, 1);
  tooltip.SetMaxTipWidth(kv::toolkit::TooltipMaxWidth(lpszText, multiLineWidth));
  tooltip.Activate(bActivate);
  return TRUE;
}
