// The viewer's "Preferences" dialog: one property store of four categories (screen display,
// slide show, language and reading direction, page layout) read from the settings key when the
// dialog opens and written back on OK, after which the preferences are read again. Settings
// that the grid does not show are never written.
#pragma once

#include <vector>

#include "toolkit/controls/button/CSolButton.h"
#include "toolkit/controls/dialog/CSolResizableDialog.h"
#include "toolkit/grid/property/CSolPropertyGridCtrl.h"

class CSolPropertyCategory;
class CSolPropertyStore;

class CPreferencesDlg : public CSolResizableDialog {
public:
  explicit CPreferencesDlg(CWnd* pParent = nullptr);
  ~CPreferencesDlg() override;

  // The screen's dots per inch that OK writes with the system resolution (the screen's when 0).
  int m_nSystemDpi = 0;
  CSolButton m_btnOK;
  CSolButton m_btnCancel;
  CSolPropertyGridCtrl m_grid;
  std::vector<CSolPropertyStore*> m_stores;  // owned

  static CSolPropertyCategory* BuildScreenDisplayCategory();
  static CSolPropertyCategory* BuildSlideShowCategory();
  static CSolPropertyCategory* BuildInternationalCategory();
  static CSolPropertyCategory* BuildPageLayoutCategory();

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};
