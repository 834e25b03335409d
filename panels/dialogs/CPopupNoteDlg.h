// The note window of one annotation: a small skinned window in the annotation's colour with a
// title, the author, the date and the note's text. The page view's annotation layer opens it
// over the page (template 204, a child of the view) and also makes it only to paint it into the
// snapshot the page draws in its place; the annotation list opens it beside a tree item
// (template 30726, a popup). When the annotation belongs to a talk, the window shows and edits
// the talk's first field instead of the annotation's contents; another talker's talk is read
// only and painted in blue.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CString.h"
#include "platform/mfc/window/CEdit.h"
#include "reader/skin/CDialogSK.h"

class CImageCommandMap;
class CPDFBook;
class CTalk;
class CTavroAnnotation;
class CTreeCtrl;

class CPopupNoteDlg : public CDialogSK {
public:
  enum { kTemplateChild = 204, kTemplatePopup = 30726 };

  explicit CPopupNoteDlg(CWnd* parent = nullptr);
  ~CPopupNoteDlg() override;

  // Over the annotation's page: its stored place, or a new one beside its box (stored).
  void PlaceOnPage(CPDFBook* book);
  // Position, size and snapshot back into the annotation and its PDF pop-up: 1 or more when
  // something changed (the talk's appearance result + 1), 0 when nothing did, -1 when the
  // window is not one the page opened.
  int SaveToAnnotation(CPDFBook* book);
  // The client area painted into a new bitmap (the caller owns it); null without a window or
  // its edit.
  HBITMAP CaptureSnapshot();
  void UpdateTexts();
  void LayoutControls();
  CTalk* GetTalk();
  void RevertChanges();
  // The edited text into the talk's first field and the annotation (and their PDF entries).
  void SaveText();

  CEdit m_edit;
  CTavroAnnotation* m_annot = nullptr;
  CPDFBook* m_book = nullptr;
  int m_readOnly = 0;
  int m_snapshotPainting = 0;
  int m_listOpenedA = 0;
  int m_listOpenedB = 0;
  int m_moved = 0;
  int m_popupShown = 0;
  double m_x = 0, m_y = 0;
  int m_width = 0, m_height = 0;
  CWnd* m_ownerPanel = nullptr;
  CString m_talkId;
  RECT m_moveTrack = {0, 0, 0, 0};
  CString m_unused;
  CImageCommandMap* m_map = nullptr;
  COLORREF m_captionColor = 0;
  // Closing a window of no annotation deletes it, unless its maker keeps and deletes it.
  int m_deleteOnClose = 1;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;

  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnDestroy();
  afx_msg void OnClose();
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg void OnMoving(UINT side, LPRECT rect);
  afx_msg void OnMove(int x, int y);
  afx_msg void OnSizing(UINT side, LPRECT rect);
  afx_msg BOOL OnNcActivate(BOOL active);
  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
  afx_msg void OnEditKillFocus();
  afx_msg void OnEditChange() {}
  afx_msg void OnRevert();
  afx_msg void OnReply();
  afx_msg void OnShowList();
  afx_msg void OnUpdateAlways(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

private:
  void Paint(HDC dc);
  void PostToView(UINT flags);
};

// A reply's line in the annotation list.
CString GetReplyItemText(CTalk* talk);
// Appends the talk's replies under the parent, nested as they nest (walked without recursion);
// the number of items inserted.
int InsertReplyItems(CTalk* talk, CTreeCtrl* tree, HTREEITEM parent);
// Renders the snapshot of an open pop-up that has none: 1 when made, 0 otherwise.
int OpenAnnotationPopup(CTavroAnnotation* annot, CPDFBook* book, CWnd* parent);
// The snapshots of the open pop-ups on visible pages that pass the author filter; the others'
// snapshots are dropped.
void OpenAllAnnotationPopups(CPDFBook* book, CWnd* parent);
