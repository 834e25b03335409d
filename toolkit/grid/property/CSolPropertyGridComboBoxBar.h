// The property grid's store chooser: a drop-down list of store names at the top of the control.
// Choosing one shows that store; removing an item does not change what the control shows. The
// stores are not owned.
#pragma once

#include <vector>

#include "toolkit/controls/edit/CSolComboBox.h"

class CSolPropertyGridCtrl;
class CSolPropertyStore;

class CSolPropertyGridComboBoxBar : public CSolComboBox {
  DECLARE_DYNAMIC(CSolPropertyGridComboBoxBar)
public:
  enum : BYTE { kAutoDelete = 0x01 };
  enum : int { kDropHeight = 400 };

  explicit CSolPropertyGridComboBoxBar(CSolPropertyGridCtrl* pCtrl = nullptr);
  ~CSolPropertyGridComboBoxBar() override;

  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  virtual BOOL Create(CWnd* pParent, BOOL bVisible);
  virtual void SetPropertyGridCtrl(CSolPropertyGridCtrl* pCtrl) { m_pCtrl = pCtrl; }
  virtual CSolPropertyGridCtrl* GetPropertyGridCtrl() const { return m_pCtrl; }
  virtual int GetStoreCount() const { return int(m_stores.size()); }
  // -1 without a window or when the list refuses the name.
  virtual int InsertStore(CSolPropertyStore* pStore, int nPosition = -1);
  // A negative position empties the list.
  virtual BOOL RemoveStore(int nPosition);
  virtual CSolPropertyStore* GetStoreAt(int nPosition) const;
  virtual void OnStoreSelected();

  BYTE m_nOptions = 0;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

  CSolPropertyGridCtrl* m_pCtrl;
  std::vector<CSolPropertyStore*> m_stores;
};
