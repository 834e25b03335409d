// A toolkit button drawn as link text: link colours, underlined under the mouse, remembered
// as visited, and opening its address (or its caption) through the browser, the internet
// shortcut or the shell in an order that depends on the address.
#pragma once

#include "toolkit/controls/button/CSolButton.h"

class CSolHyperLinkButton : public CSolButton {
  DECLARE_DYNCREATE(CSolHyperLinkButton)
public:
  CSolHyperLinkButton();
  ~CSolHyperLinkButton() override;

  virtual BOOL OpenByInternetShortcut(LPCWSTR lpszAddress, int nVerb, BOOL bShowErrors);
  virtual BOOL OpenByShellExecute(LPCWSTR lpszAddress, int nVerb, BOOL bShowErrors);
  virtual BOOL OpenByRegisteredBrowser(LPCWSTR lpszAddress, int nVerb, BOOL bShowErrors);
  virtual void DrawLinkText(CDC& dc, const CRect& rect, BOOL bVisited, BOOL bEnabled, BOOL bShowFocus,
                            BOOL bFocused, BOOL bHover, BOOL bPressed);
  virtual COLORREF GetLinkTextColor(BOOL bVisited, BOOL bEnabled, BOOL bShowFocus, BOOL bFocused, BOOL bHover,
                                    BOOL bPressed);
  virtual CString GetLinkText() { return GetButtonText(); }
  virtual BOOL OpenLink(LPCWSTR lpszAddress, int nVerb, BOOL bShowErrors);

  void OnClick(BOOL bSelectFirstItem, BOOL bDropDownPart) override;
  void RenderFace(CDC& dc, BOOL bTransparent, BOOL bCombined) override;

  // The command line the registered browser road runs (a test reads it).
  static CString RegisteredBrowserCommand(LPCWSTR lpszAddress, int nVerb);

  CString m_strLinkAddress;
  BYTE m_nLinkOptions = 0x02;
  int m_nLinkAlignment = 0;
  COLORREF m_clrVisited = RGB(128, 0, 128);
  BYTE m_bAlwaysUnderline = 0;

protected:
  void ShowOpenError(UINT nCode);
};
