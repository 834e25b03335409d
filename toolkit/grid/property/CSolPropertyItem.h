// The items of a property tree: a store (the root) holds categories and values, categories
// hold further categories and values, and a value owns one grid cell that holds its current
// value and decides how it is painted and edited. A compound value stands for same-named values
// of several stores at once (made by merging stores) without owning them.
//
// CSolPropertyItem is the base of all five; its virtual operations answer for a plain item, and
// each kind overrides what differs. Null names and descriptions count as empty; out-of-range
// indexes answer null or FALSE.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "platform/mfc/base/CObject.h"
#include "platform/mfc/base/CString.h"

class CSolGridCell;
class CSolPropertyStore;
class CSolTreeGridWnd;

class CSolPropertyItem : public CObject {
  DECLARE_DYNCREATE(CSolPropertyItem)
public:
  explicit CSolPropertyItem(LPCWSTR lpszName = nullptr);
  ~CSolPropertyItem() override;

  // Stores nothing.
  void Serialize(CArchive& ar) override;

  virtual BOOL HasContent() const;
  // Deletes the object.
  virtual void Delete();
  // The parent's part of a removal: the child is detached and deleted (a compound does nothing).
  virtual void OnChildRemoved(CSolPropertyItem* pChild);
  // Fewer than two children: FALSE. Otherwise TRUE when a child is a category or has no value
  // cell, or when a child's value (or only its checked bit) differs from the first child's.
  virtual BOOL HasMixedValues() const;
  virtual void MergeFrom(CSolPropertyItem* pOther);
  virtual BOOL IsExpanded() const;
  virtual void SetExpanded(BOOL bExpanded);
  virtual CString GetName() const;
  virtual void SetName(LPCWSTR lpszName);
  virtual CSolGridCell* GetValueCell() const;
  virtual BOOL SetValueCell(CSolGridCell* pCell, BOOL bCopy);
  // The value cell (where there is one) takes the given cell's value.
  virtual void AssignValue(const CSolGridCell* pCell);
  virtual CString GetDescription() const;
  virtual void SetDescription(LPCWSTR lpszDescription);
  // The store at the top of the parent chain, null when the top item is no store.
  virtual CSolPropertyStore* GetStore() const;
  virtual CSolPropertyItem* GetParent() const;
  virtual void SetParent(CSolPropertyItem* pParent);
  virtual int GetChildCount() const;
  virtual CSolPropertyItem* GetChildAt(int nIndex) const;
  // The next child after nPosition (from the first when it is negative) named exactly so (and
  // of the class when given); nPosition is left at the match. Null when none.
  virtual CSolPropertyItem* FindChild(LPCWSTR lpszName, int& nPosition,
                                      CRuntimeClass* pClass = nullptr) const;
  virtual BOOL InsertItem(CSolPropertyItem* pItem, int nIndex);
  virtual BOOL RemoveItems(int nIndex, int nCount);
  // Called when the item's row is made: the row takes the item's expanded state.
  virtual void ApplyToNode(CSolTreeGridWnd& wndGrid, HTREEITEM hNode, CSolGridCell* pNameCell,
                           CSolGridCell* pValueCell);

  // The name the viewer's dialogs use for FindChild.
  CSolPropertyItem* ItemGetByName(LPCWSTR lpszName, int& nPosition, CRuntimeClass* pClass = nullptr) const {
    return FindChild(lpszName, nPosition, pClass);
  }
  // Whether the item is this one or lies above it (an item must not be inserted below itself).
  BOOL IsSelfOrAncestor(const CSolPropertyItem* pItem) const;

  enum : DWORD { kExpanded = 0x1 };

protected:
  CSolPropertyItem* m_pParent = nullptr;
  CString m_strName;
  CString m_strDescription;
  DWORD m_dwFlags = kExpanded;
};
