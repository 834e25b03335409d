// A toolkit button that shows a colour swatch and reports the chosen colour to its parent
// with the colour popup's registered messages; a custom colour comes from the system colour
// dialog or from the toolkit's own colour dialog.
#pragma once

#include "toolkit/controls/button/CSolButton.h"

class CSolColorButton : public CSolButton {
  DECLARE_DYNCREATE(CSolColorButton)
public:
  CSolColorButton();
  ~CSolColorButton() override;

  // The colour popup's notifications, registered by name.
  static UINT MsgNotifyColorChanged();
  static UINT MsgNotifyColorChangedFinally();
  static UINT MsgNotifyCustColor();

  void OnClick(BOOL bSelectFirstItem, BOOL bDropDownPart) override;
  BOOL TrackButtonMenu(BOOL bSelectFirstItem) override;
  BOOL HasMenu() override { return TRUE; }
  void RenderFace(CDC& dc, BOOL bTransparent, BOOL bCombined) override;
  virtual HICON CreateColorIcon();

  // Opens the custom-colour dialog as the popup asks (the system one or the toolkit's, as
  // m_bUseSystemColorDialog says); answers what the dialog ended with.
  virtual INT_PTR RunCustomColorDialog(COLORREF& clr);

  CString m_strDefaultCaption;
  CString m_strCustomCaption;
  BYTE m_bShowDefault = 1;
  BYTE m_bShowCustom = 1;
  BYTE m_bUseSystemColorDialog = 1;
  COLORREF m_clrDefault = COLORREF(-1);
  COLORREF m_clrSelected = 0;
  int m_nCookie = 0;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
