// The viewer's own message box (CDorvanCommonDlg, run through CommonMessageBox): a popup of the
// CModelessDlg family with a text, a title and one or two picture buttons (OK; OK and Cancel; Yes
// and No); the open-or-save question CZipDlg; and the two helpers many popups use: a control's
// font (SetDlgItemFont) and a CMFCButton made into a borderless picture button (SetSkinButtonImages).
#pragma once

#include "platform/mfc/base/CString.h"
#include "platform/mfc/gdi/CFont.h"
#include "platform/mfc/window/CMFCButton.h"
#include "reader/skin/CModelessDlg.h"

// Deletes the font object's font, makes one of that cell height, weight and face and gives it to
// the dialog's control (with redraw). An absent face falls back to the system's choice.
void SetDlgItemFont(CWnd* dialog, int controlId, CFont& font, int height, int weight,
                    const CString& faceName);

// Makes the button a borderless, transparent picture button of (width + 2) x (height + 2): the
// normal picture, the pressed one under the mouse, no caption, the hand cursor; at (x, y) when move
// is set, else where it is. When either picture can't be loaded the button stays as it was;
// FALSE then.
BOOL SetSkinButtonImages(CMFCButton& button, int x, const CString& normalPath, const CString& pressedPath,
                         int y, int width, int height, BOOL move);

class CDorvanCommonDlg : public CModelessDlg {
  DECLARE_DYNAMIC(CDorvanCommonDlg)

public:
  CDorvanCommonDlg(const CString& text, const CString& title, int type, CWnd* parent);
  ~CDorvanCommonDlg() override;

  INT_PTR DoModal() override;

  CString m_text;
  CString m_title;
  int m_type = 0;  // 0 OK, 1 OK and Cancel, 4 Yes and No
  CMFCButton m_okButton;
  CMFCButton m_cancelButton;
  CString m_okNormalImage, m_okPressedImage, m_cancelNormalImage, m_cancelPressedImage;
  int m_buttonWidth = 82;
  int m_textOffset = 0;
  BOOL m_leftAligned = FALSE;
  bool m_closedByCloseButton = false;
  // The window that had the focus gets it back when the dialog ends.
  BOOL m_keepFocus = FALSE;
  CFont m_textFont;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnClose();
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  DECLARE_MESSAGE_MAP()
};

// Runs the message box modally: IDOK, IDCANCEL, IDYES or IDNO.
int CommonMessageBox(const CString& text, const CString& title, int type, CWnd* parent);

// The open-or-save question: both buttons answer IDOK; m_choice tells Open (0) from Save (1).
class CZipDlg : public CModelessDlg {
public:
  explicit CZipDlg(CWnd* parent);

  int m_choice = 0;
  CMFCButton m_openButton;
  CMFCButton m_saveButton;
  CFont m_labelFont;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnOpen();
  afx_msg void OnSave();
  DECLARE_MESSAGE_MAP()
};
