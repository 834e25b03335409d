// The buttons of a bar's caption: Close, AutoHide and the options Menu. They belong to their
// bar, sit at the caption's end (the arithmetic is the non-client rules'), light up under the
// mouse and act when the press is released over them.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "platform/mfc/base/CObject.h"
#include "platform/mfc/base/CRect.h"

class CDC;
class CSolControlBar;

class CSolBarNcAreaButton : public CObject {
  DECLARE_DYNAMIC(CSolBarNcAreaButton)
public:
  enum Flags : BYTE { kHover = 0x01, kPushed = 0x02, kDisabled = 0x04, kMenuShown = 0x08 };

  explicit CSolBarNcAreaButton(CSolControlBar* pBar = nullptr);

  virtual void Release() { delete this; }
  virtual BOOL ReservedNcQuery() { return TRUE; }
  // Places the button after the previous visible one (null: at the caption's end).
  virtual void OnNcAreaReposition(CSolBarNcAreaButton* pPrev);
  virtual BOOL OnQueryVisibility();
  virtual void OnNcDraw(CDC& dc);
  // The point in the caption window's coordinates: the button's hit code, 1 (HTCLIENT) off it.
  virtual UINT OnNcHitTest(CPoint pt);
  virtual HCURSOR OnQueryCursor(CPoint pt);
  // TRUE when the click was the button's (the point in the caption window's coordinates).
  virtual BOOL OnNcClick(CPoint pt);
  virtual INT_PTR OnToolHitTest(CPoint pt, TOOLINFOW* pTI);

  // Where the caption is: its rectangle and the window's, whether it runs along the top and
  // whether it is drawn by a floating frame. FALSE when the bar has no caption.
  BOOL GetBarNcAreaInfo(CRect* pCaption, CRect* pWindow, bool* pbCaptionAtTop, bool* pbOnFloatingFrame) const;

  CSolControlBar* m_pBar;
  CRect m_rc;
  BYTE m_nFlags;

protected:
  // The painter's kind code; 0 draws nothing.
  virtual int PaintKind() const { return 0; }
  // The tool tip's string id and built-in text.
  virtual UINT TipId() const { return 0; }
  virtual LPCWSTR TipText() const { return nullptr; }
};

class CSolBarNcAreaButtonClose : public CSolBarNcAreaButton {
  DECLARE_DYNAMIC(CSolBarNcAreaButtonClose)
public:
  explicit CSolBarNcAreaButtonClose(CSolControlBar* pBar = nullptr) : CSolBarNcAreaButton(pBar) {}
  BOOL OnQueryVisibility() override;
  UINT OnNcHitTest(CPoint pt) override;
  BOOL OnNcClick(CPoint pt) override;

protected:
  int PaintKind() const override { return 1; }
  UINT TipId() const override { return 30048; }
  LPCWSTR TipText() const override { return L"Hide"; }
};

class CSolBarNcAreaButtonAutoHide : public CSolBarNcAreaButton {
  DECLARE_DYNAMIC(CSolBarNcAreaButtonAutoHide)
public:
  explicit CSolBarNcAreaButtonAutoHide(CSolControlBar* pBar = nullptr) : CSolBarNcAreaButton(pBar) {}
  void OnNcAreaReposition(CSolBarNcAreaButton* pPrev) override;
  BOOL OnQueryVisibility() override;
  UINT OnNcHitTest(CPoint pt) override;
  BOOL OnNcClick(CPoint pt) override;

protected:
  int PaintKind() const override;
  UINT TipId() const override { return 30056; }
  LPCWSTR TipText() const override { return L"Auto Hide"; }
};

class CSolBarNcAreaButtonMenu : public CSolBarNcAreaButton {
  DECLARE_DYNAMIC(CSolBarNcAreaButtonMenu)
public:
  explicit CSolBarNcAreaButtonMenu(CSolControlBar* pBar = nullptr) : CSolBarNcAreaButton(pBar) {}
  BOOL OnQueryVisibility() override;
  UINT OnNcHitTest(CPoint pt) override;
  BOOL OnNcClick(CPoint pt) override;

protected:
  int PaintKind() const override { return 3; }
  UINT TipId() const override { return 30049; }
  LPCWSTR TipText() const override { return L"Options"; }
};
