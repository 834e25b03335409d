// A page icon on the full-screen reader: a borderless layered popup that draws the icon's picture
// at the icon zoom, can be dragged (its record follows, kept relative to the page at 100 %),
// opens its target on a click and carries a link tip (CSkinTooltip) that shows while the pointer
// rests on the icon or the tip and offers a close button that deletes the icon. The page window
// keeps the icon records (CIconData); an icon asks it through CPageIconHost.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CString.h"
#include "platform/mfc/gdi/CFont.h"
#include "platform/mfc/window/CDialogEx.h"
#include "reader/CIconData.h"
#include "reader/rules/ReaderBarRules.h"
#include "reader/skin/CDialogSK.h"
#include "reader/skin/CSkinBtn.h"

class CSkinDlgEx;

// The page window as an icon sees it.
class CPageIconHost {
public:
  virtual ~CPageIconHost() = default;
  using Record = CIconData;
  virtual Record* FindIconRecord(CSkinDlgEx* icon) = 0;
  virtual void RemoveIconRecord(CSkinDlgEx* icon) = 0;
  virtual void RefreshIconLists() = 0;
  // The current page's place for a dragged icon; false when the page window is not in the reader
  // frame (the record then stays).
  virtual bool IconPageGeometry(kv::reader::IconPlaceInput& in) = 0;
  // The book makes the page under the screen rectangle current; its number.
  virtual int SyncCurrentPageToView(const RECT& screen) = 0;
  // Opens the record's target (type 3: the blackboard program with its drawing).
  virtual void OpenIconTarget(const Record& record) = 0;
  // The delete question (Yes and No); IDYES or another answer.
  virtual int AskDelete(CWnd* parent, const CString& text);
};

// The icon zoom in percent, the page zoom the page window last gave its icons (100 at start).
extern int gIconZoom;

class CSkinTooltip : public CDialogSK {
public:
  enum { kTemplateId = 339, kCloseId = 6035, kHideTimer = 1, kShowTimer = 2 };
  CSkinTooltip(LPCWSTR text, int anchorX, int anchorY, CWnd* parent);
  ~CSkinTooltip() override;
  CString m_text;
  CString m_backgroundPath;
  int m_anchorX = 0, m_anchorY = 0;
  BOOL m_tracking = FALSE;
  CSkinBtn m_closeButton;
  CFont m_font;
  CSkinDlgEx* m_owner = nullptr;
  BOOL PreTranslateMessage(MSG* msg) override;

protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnPaint();
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnMouseHover(UINT flags, CPoint point);
  afx_msg void OnMouseLeave();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnCloseClicked();
  DECLARE_MESSAGE_MAP()
};

class CSkinDlgEx : public CDialogEx {
  DECLARE_DYNAMIC(CSkinDlgEx)

public:
  enum { kTemplateId = 338, kDestroyMessage = WM_APP + 38 };
  // Loads the picture; the page window then sets m_pPageWindow and m_pHost and calls Create.
  CSkinDlgEx(LPCWSTR title, LPCWSTR imagePath, int x, int y, CWnd* pageWindow);
  ~CSkinDlgEx() override;
  BOOL Create(CWnd* parent) { return CDialogEx::Create(kTemplateId, parent); }

  // Moves and sizes the window to (x, y) and the icon size, and the tip above it.
  void UpdatePosition();
  void SetTitle(LPCWSTR title);
  BOOL IsInsideParent() const;
  // The size at the icon zoom (the last one when the zoom is 0).
  SIZE IconSize() const;
  double IconWidthExact() const;

  CString m_title;
  BOOL m_tracking = FALSE;
  CSkinTooltip* m_pTooltip = nullptr;
  CWnd* m_pPageWindow = nullptr;
  CPageIconHost* m_pHost = nullptr;
  void* m_image = nullptr;  // a GDI+ bitmap
  int m_imageWidth = 0, m_imageHeight = 0;
  int m_x = 0, m_y = 0;
  BOOL m_dragging = FALSE;
  // Deletes the object once its window is gone (icons made with new).
  BOOL m_autoDelete = TRUE;
  BOOL PreTranslateMessage(MSG* msg) override;

protected:
  BOOL OnInitDialog() override;
  void PostNcDestroy() override;
  void OnOK() override {}
  void OnCancel() override {}
  // Places the tip above the icon: a hidden one only when hiddenToo is set.
  void MoveTip(bool hiddenToo);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnMouseHover(UINT flags, CPoint point);
  afx_msg void OnMouseLeave();
  afx_msg void OnMoving(UINT side, LPRECT rect);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  afx_msg LRESULT OnDestroyRequest(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
  mutable SIZE m_lastSize{0, 0};
};
