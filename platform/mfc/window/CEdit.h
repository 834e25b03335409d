// An edit control.
#pragma once

#include "platform/mfc/window/CWnd.h"

class CImageList;

class CDC;

// The methods are for use after Create or another attachment to an edit window.
class CEdit : public CWnd
{
    DECLARE_DYNAMIC(CEdit)
public:
    CEdit();
    ~CEdit() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    BOOL CanUndo() const;
    int GetLineCount() const;
    BOOL GetModify() const;
    void SetModify(BOOL bModified = TRUE);
    void GetRect(LPRECT lpRect) const;
    DWORD GetSel() const;
    void GetSel(int& nStartChar, int& nEndChar) const;
    void SetSel(DWORD dwSelection, BOOL bNoScroll = FALSE);
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
    // Returns the number of characters copied, without a terminator. lpszBuffer must hold at least
    // one character even for an empty line, as its first word carries the size.
    int GetLine(int nIndex, LPWSTR lpszBuffer, int nMaxLength) const;
    CString GetLineText(int nIndex) const;
    void ReplaceSel(LPCWSTR lpszNewText, BOOL bCanUndo = FALSE);
    // Limits what the user can type, not text set by the program; 0 selects the control's own
    // maximum.
    void LimitText(int nChars = 0);
    void SetLimitText(UINT nMax);
    UINT GetLimitText() const;
    // Gives the index of the line's first character; -1 means the line with the caret, and a line
    // past the end gives -1.
    int LineIndex(int nLine = -1) const;
    // Despite its name, nLine is the index of a character within the line, not a line number.
    int LineLength(int nLine = -1) const;
    int LineFromChar(int nIndex = -1) const;
    void LineScroll(int nLines, int nChars = 0);
    int GetFirstVisibleLine() const;
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);
    // A zero character makes the control show its text again.
    void SetPasswordChar(wchar_t ch);
    wchar_t GetPasswordChar() const;
    void SetMargins(UINT nLeft, UINT nRight);
    DWORD GetMargins() const;
    int CharFromPos(CPoint pt) const;
    CPoint PosFromChar(UINT nChar) const;
    void EmptyUndoBuffer();
    BOOL Undo();
    void Clear();
    void Copy();
    void Cut();
    void Paste();
    BOOL SetCueBanner(LPCWSTR lpszText, BOOL fDrawWhenFocused = FALSE);

    // The reflected WM_CTLCOLOR: the edit colours itself when its parent asks (nCtlColor is
    // CTLCOLOR_EDIT, or CTLCOLOR_STATIC for a read-only edit); null leaves the colours to the
    // parent.
    virtual HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
