// The common dialogs: files, colours, fonts and printers. Each keeps the system's
// structure (m_ofn, m_cc, m_cf, m_pd) for callers that set options directly.
#pragma once

#include "platform/mfc/window/CDialog.h"

#include <commdlg.h>

#include <vector>

// Works as the shared base of the four dialogs below. Each of them shows itself through its own
// DoModal and leaves the choices in its public system structure, which the getters read
// afterwards.
class CCommonDialog : public CDialog
{
    DECLARE_DYNAMIC(CCommonDialog)
public:
    explicit CCommonDialog(CWnd* pParentWnd);

protected:
    HWND OwnerHandle() const;
};

class CFileDialog : public CCommonDialog
{
    DECLARE_DYNAMIC(CFileDialog)
public:
    // lpszFilter: "Name|*.ext;*.ext2|Other|*.*||".
    explicit CFileDialog(BOOL bOpenFileDialog, LPCWSTR lpszDefExt = nullptr, LPCWSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr, DWORD dwSize = 0, BOOL bVistaStyle = TRUE);

    INT_PTR DoModal() override;

    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;
    BOOL GetReadOnlyPref() const;
    // Several files (OFN_ALLOWMULTISELECT).
    POSITION GetStartPosition() const;
    // pos is both input and output: begin with GetStartPosition and call again while pos is not
    // null.
    CString GetNextPathName(POSITION& pos) const;

    OPENFILENAMEW m_ofn;
    BOOL m_bOpenFileDialog;

protected:
    // OPENFILENAMEW holds bare pointers, so any buffer it points to has to stay alive and unmoved
    // while the dialog runs.
    std::vector<wchar_t> m_fileBuffer;
    // The system wants the filter as NUL-separated pairs closed by a double NUL, not in the
    // bar-separated form the constructor takes.
    std::vector<wchar_t> m_filter;
    CString m_strDefExt;
};

class CColorDialog : public CCommonDialog
{
    DECLARE_DYNAMIC(CColorDialog)
public:
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
    INT_PTR DoModal() override;
    COLORREF GetColor() const { return m_cc.rgbResult; }
    // Writes the same field GetColor reads, so a colour set here is also what GetColor returns
    // until a dialog changes it. The system uses it as the starting colour only when CC_RGBINIT is
    // in m_cc.Flags.
    void SetCurrentColor(COLORREF clr) { m_cc.rgbResult = clr; }
    static COLORREF* PASCAL GetSavedCustomColors();

    CHOOSECOLORW m_cc;
};

class CFontDialog : public CCommonDialog
{
    DECLARE_DYNAMIC(CFontDialog)
public:
    explicit CFontDialog(LPLOGFONTW lplfInitial = nullptr, DWORD dwFlags = CF_EFFECTS | CF_SCREENFONTS,
                         HDC hdcPrinter = nullptr, CWnd* pParentWnd = nullptr);
    INT_PTR DoModal() override;
    // Copies the whole LOGFONTW; lplf must not be null.
    void GetCurrentFont(LPLOGFONTW lplf) const { *lplf = m_lf; }
    CString GetFaceName() const { return CString(m_lf.lfFaceName); }
    // A 12 point font gives 120.
    int GetSize() const { return m_cf.iPointSize; }  // tenths of a point
    COLORREF GetColor() const { return m_cf.rgbColors; }
    int GetWeight() const { return m_lf.lfWeight; }
    // Counts weights from 600 upwards as bold, so a medium font of 500 is not.
    BOOL IsBold() const { return m_lf.lfWeight >= FW_SEMIBOLD; }
    BOOL IsItalic() const { return m_lf.lfItalic != 0; }
    BOOL IsUnderline() const { return m_lf.lfUnderline != 0; }
    BOOL IsStrikeOut() const { return m_lf.lfStrikeOut != 0; }

    CHOOSEFONTW m_cf;
    // Face, weight and style getters read this structure, while size and colour come from m_cf;
    // code that changes the font by hand has to keep both in step.
    LOGFONTW m_lf;
};

class CPrintDialog : public CCommonDialog
{
    DECLARE_DYNAMIC(CPrintDialog)
public:
    explicit CPrintDialog(BOOL bPrintSetupOnly,
                          DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS |
                                          PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                          CWnd* pParentWnd = nullptr);
    ~CPrintDialog() override;
    INT_PTR DoModal() override;
    // The default printer without showing anything.
    BOOL GetDefaults();
    HDC CreatePrinterDC();
    HDC GetPrinterDC() const { return m_pd.hDC; }
    int GetCopies() const;
    // PD_ALLPAGES is zero and cannot be tested as a bit, so "all" is worked out as neither a range
    // nor a selection.
    BOOL PrintAll() const { return !PrintRange() && !PrintSelection(); }
    BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
    BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
    // The page fields can hold numbers even when no range was chosen, hence the flag test. They
    // are 16-bit and unsigned, so -1 cannot be mistaken for a page.
    int GetFromPage() const { return PrintRange() ? m_pd.nFromPage : -1; }
    int GetToPage() const { return PrintRange() ? m_pd.nToPage : -1; }
    CString GetDeviceName() const;
    CString GetDriverName() const;
    CString GetPortName() const;
    LPDEVMODEW GetDevMode() const;

    PRINTDLGW m_pd;
};
