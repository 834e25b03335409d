// A tooltip control. Owners relay their mouse messages to it (RelayEvent) from
// PreTranslateMessage.
#pragma once

#include "platform/mfc/window/CWnd.h"

// The tools live in the system control, so this class adds no fields; its window must exist before
// tools are added.
class CToolTipCtrl : public CWnd
{
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    CToolTipCtrl();
    ~CToolTipCtrl() override;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwStyle = 0, DWORD dwStyleEx = 0);

    // A tool for a child window (nIDTool 0) or a rectangle of pWnd with an id.
    BOOL AddTool(CWnd* pWnd, LPCWSTR lpszText = LPSTR_TEXTCALLBACKW, LPCRECT lpRectTool = nullptr,
                 UINT_PTR nIDTool = 0);
    // The text comes from a string resource, found through the application's resource handle.
    BOOL AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    // Takes the same window and id as the AddTool call that made the tool.
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    void UpdateTipText(LPCWSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    // The id has no default because only area tools, those with a non-zero id, have a rectangle to
    // move.
    void SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect);
    BOOL GetToolInfo(TTTOOLINFOW& toolInfo, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
    void SetToolInfo(LPTTTOOLINFOW lpToolInfo);
    int GetToolCount() const;
    // FALSE stops tips from showing but keeps the registered tools.
    void Activate(BOOL bActivate);
    void RelayEvent(LPMSG lpMsg);
    void SetDelayTime(UINT nDelay);
    // Pass a TTDT_ constant first, then the milliseconds: TTDT_INITIAL, 500 changes only the
    // initial delay.
    void SetDelayTime(DWORD dwDuration, int iTime);
    int SetMaxTipWidth(int iWidth);
    void SetTipBkColor(COLORREF clr);
    void SetTipTextColor(COLORREF clr);
    BOOL SetTitle(UINT uIcon, LPCWSTR lpstrTitle);
    void Pop();
    void Popup();
    void Update();
    void TrackActivate(LPTTTOOLINFOW lpToolInfo, BOOL bActivate);
    void TrackPosition(int xPos, int yPos);

protected:
    // Shared by the methods that take a window and id, so that they all name a tool in the same
    // way.
    void FillInToolInfo(TTTOOLINFOW& ti, CWnd* pWnd, UINT_PTR nIDTool) const;
};
