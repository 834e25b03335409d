// A dialog box from a dialog template: modal (DoModal runs the layer's modal loop,
// with idle updates and pre-translation, while the owner is disabled) or modeless
// (Create). OnInitDialog moves the data into the controls, OnOK validates and reads it
// back and ends the dialog only when that succeeded.
#pragma once

#include "platform/mfc/window/CWnd.h"

class CDialog : public CWnd
{
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCWSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Modeless.
    virtual BOOL Create(LPCWSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    virtual BOOL CreateIndirect(LPCDLGTEMPLATEW lpDialogTemplate, CWnd* pParentWnd = nullptr);
    // Modal.
    BOOL InitModalIndirect(LPCDLGTEMPLATEW lpDialogTemplate, CWnd* pParentWnd = nullptr);
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnSetFont(CFont* pFont);

    void SetDefID(UINT nID);
    DWORD GetDefID() const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void MapDialogRect(LPRECT lpRect) const;
    void SetHelpID(UINT nIDR) { m_nIDHelp = nIDR; }

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL DestroyWindow() override;

    afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);

    LPCWSTR m_lpszTemplateName;
    LPCDLGTEMPLATEW m_lpDialogTemplate;
    UINT m_nIDHelp;
    CWnd* m_pParentWnd;

protected:
    BOOL CreateDlgIndirect(LPCDLGTEMPLATEW lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst);
    virtual HWND PreModal();
    virtual void PostModal();
    // The template of m_lpszTemplateName or m_lpDialogTemplate, or null.
    LPCDLGTEMPLATEW LoadTemplate(HINSTANCE* phInst) const;
    // The modal run over a template found by the caller: the owner disabled while the dialog
    // runs, the dialog made with CreateModalIndirect, the modal loop, the owner back.
    INT_PTR RunModalIndirect(LPCDLGTEMPLATEW lpTemplate, HINSTANCE hInst);
    // How the modal run makes the window; a derived dialog may adjust the template first.
    virtual BOOL CreateModalIndirect(LPCDLGTEMPLATEW lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst);

    DECLARE_MESSAGE_MAP()
};

// The dialog procedure of the layer's dialogs: the window procedure above it does the work.
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
