/*
 * Wraps the system edit control: nearly every method sends one EM_ or clipboard message to the
 * window and converts the reply, so the state lives in the control and the window must exist
 * first. Text is read line by line through GetLine and GetLineText, which depend on the character
 * indexes from LineIndex. Colour requests take the other direction, arriving in OnChildNotify and
 * passing to the virtual CtlColor.
 */
#include "platform/mfc/window/CEdit.h"

#include "platform/mfc/gdi/CDC.h"

#include <vector>

IMPLEMENT_DYNAMIC(CEdit, CWnd)

CEdit::CEdit() = default;

CEdit::~CEdit() = default;

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(L"EDIT", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CEdit::CanUndo() const
{
    return BOOL(SendMessage(EM_CANUNDO));
}
int CEdit::GetLineCount() const
{
    return int(SendMessage(EM_GETLINECOUNT));
}
BOOL CEdit::GetModify() const
{
    return BOOL(SendMessage(EM_GETMODIFY));
}
void CEdit::SetModify(BOOL bModified)
{
    SendMessage(EM_SETMODIFY, bModified);
}
// Gives the formatting rectangle in which the text is laid out, not the bounds of the window.
void CEdit::GetRect(LPRECT lpRect) const
{
    SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(lpRect));
}
// The start is in the low word and the end in the high word, so this form only serves positions up
// to 65535; the overload with two references has no such limit.
DWORD CEdit::GetSel() const
{
    return DWORD(SendMessage(EM_GETSEL));
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const
{
    DWORD s = 0, e = 0;
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    nStartChar = int(s);
    nEndChar = int(e);
}

// Unpacks the form GetSel returns: 0x00050002 selects from 2 up to 5.
void CEdit::SetSel(DWORD dwSelection, BOOL bNoScroll)
{
    SetSel(int(LOWORD(dwSelection)), int(HIWORD(dwSelection)), bNoScroll);
}

// 0 and -1 select all the text, and a start of -1 removes the selection. The caret is scrolled
// into view unless bNoScroll is set.
void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll)
{
    SendMessage(EM_SETSEL, WPARAM(nStartChar), LPARAM(nEndChar));
    if (!bNoScroll)
        SendMessage(EM_SCROLLCARET);
}

int CEdit::GetLine(int nIndex, LPWSTR lpszBuffer, int nMaxLength) const
{
    if (nMaxLength <= 0)
        return 0;
    // The first word of the buffer tells the control how much room there is.
    *reinterpret_cast<WORD*>(lpszBuffer) = WORD(nMaxLength > 0xFFFF ? 0xFFFF : nMaxLength);
    return int(SendMessage(EM_GETLINE, WPARAM(nIndex), reinterpret_cast<LPARAM>(lpszBuffer)));
}

CString CEdit::GetLineText(int nIndex) const
{
    // LineLength needs a character index, so the line number goes through LineIndex first.
    int len = LineLength(LineIndex(nIndex));
    // A line of 5 characters gets 6 elements and offers the control 5. An empty line still offers
    // 1, because GetLine refuses a room of 0.
    std::vector<wchar_t> buf(size_t(len < 1 ? 1 : len) + 1, L'\0');
    int got = GetLine(nIndex, buf.data(), int(buf.size()) - 1);
    // The control adds no terminator, so the returned count sets the length of the string.
    return CString(buf.data(), got);
}

void CEdit::ReplaceSel(LPCWSTR lpszNewText, BOOL bCanUndo)
{
    SendMessage(EM_REPLACESEL, bCanUndo, reinterpret_cast<LPARAM>(lpszNewText));
}
void CEdit::LimitText(int nChars)
{
    SendMessage(EM_LIMITTEXT, WPARAM(nChars));
}
void CEdit::SetLimitText(UINT nMax)
{
    SendMessage(EM_SETLIMITTEXT, nMax);
}
UINT CEdit::GetLimitText() const
{
    return UINT(SendMessage(EM_GETLIMITTEXT));
}
int CEdit::LineIndex(int nLine) const
{
    return int(SendMessage(EM_LINEINDEX, WPARAM(nLine)));
}
int CEdit::LineLength(int nLine) const
{
    return int(SendMessage(EM_LINELENGTH, WPARAM(nLine)));
}
int CEdit::LineFromChar(int nIndex) const
{
    return int(SendMessage(EM_LINEFROMCHAR, WPARAM(nIndex)));
}
void CEdit::LineScroll(int nLines, int nChars)
{
    // The message takes the characters in wParam and the lines in lParam, the reverse of the
    // parameter order here.
    SendMessage(EM_LINESCROLL, WPARAM(nChars), LPARAM(nLines));
}
int CEdit::GetFirstVisibleLine() const
{
    return int(SendMessage(EM_GETFIRSTVISIBLELINE));
}
BOOL CEdit::SetReadOnly(BOOL bReadOnly)
{
    return BOOL(SendMessage(EM_SETREADONLY, bReadOnly));
}
void CEdit::SetPasswordChar(wchar_t ch)
{
    SendMessage(EM_SETPASSWORDCHAR, WPARAM(ch));
}
wchar_t CEdit::GetPasswordChar() const
{
    return wchar_t(SendMessage(EM_GETPASSWORDCHAR));
}
void CEdit::SetMargins(UINT nLeft, UINT nRight)
{
    SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(nLeft, nRight));
}
DWORD CEdit::GetMargins() const
{
    return DWORD(SendMessage(EM_GETMARGINS));
}
// The result packs two values: the character index in the low word and the line index in the high
// word.
int CEdit::CharFromPos(CPoint pt) const
{
    return int(SendMessage(EM_CHARFROMPOS, 0, MAKELPARAM(pt.x, pt.y)));
}

CPoint CEdit::PosFromChar(UINT nChar) const
{
    LRESULT r = SendMessage(EM_POSFROMCHAR, nChar);
    // The words are read as signed, since text scrolled out of view has negative coordinates:
    // 0xFFF6 becomes -10.
    return CPoint(short(LOWORD(r)), short(HIWORD(r)));
}

void CEdit::EmptyUndoBuffer()
{
    SendMessage(EM_EMPTYUNDOBUFFER);
}
BOOL CEdit::Undo()
{
    return BOOL(SendMessage(EM_UNDO));
}
// Deletes the selected text only, without putting it on the clipboard.
void CEdit::Clear()
{
    SendMessage(WM_CLEAR);
}
void CEdit::Copy()
{
    SendMessage(WM_COPY);
}
void CEdit::Cut()
{
    SendMessage(WM_CUT);
}
void CEdit::Paste()
{
    SendMessage(WM_PASTE);
}
BOOL CEdit::SetCueBanner(LPCWSTR lpszText, BOOL fDrawWhenFocused)
{
    return BOOL(SendMessage(EM_SETCUEBANNER, fDrawWhenFocused, reinterpret_cast<LPARAM>(lpszText)));
}

HBRUSH CEdit::CtlColor(CDC*, UINT)
{
    return nullptr;
}

BOOL CEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        // The messages are numbered in the order of the CTLCOLOR_ values, so the subtraction gives
        // nCtlColor: WM_CTLCOLOREDIT gives 1, WM_CTLCOLORSTATIC gives 6.
        HBRUSH hBrush = CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), message - WM_CTLCOLORMSGBOX);
        // FALSE marks the message as not handled.
        if (!hBrush)
            return FALSE;
        if (pResult)
            *pResult = reinterpret_cast<LRESULT>(hBrush);
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
