// A push button that draws itself: a face colour or, transparent, the parent's background; a
// normal picture and a hot one for the mouse over it or the press (pictures it may own); its
// caption; a 3D, flat or no border; and an optional cursor (the hand).
#pragma once

#include "platform/mfc/window/CButton.h"

class CMFCButton : public CButton
{
    DECLARE_DYNCREATE(CMFCButton)
public:
    enum FlatStyle { BUTTONSTYLE_3D, BUTTONSTYLE_FLAT, BUTTONSTYLE_SEMIFLAT, BUTTONSTYLE_NOBORDERS };

    CMFCButton();
    ~CMFCButton() override;

    // The pictures (null clears); with bAutoDestroy the button deletes them when they are
    // replaced or it goes away.
    void SetImage(HBITMAP hBitmap, BOOL bAutoDestroy = TRUE, HBITMAP hBitmapHot = nullptr);
    void SetFaceColor(COLORREF crFace, BOOL bRedraw = TRUE);
    COLORREF GetFaceColor() const { return m_clrFace; }
    void SetTextColor(COLORREF clrText) { m_clrText = clrText; }
    void SetMouseCursor(HCURSOR hCursor) { m_hCursor = hCursor; }
    void SetMouseCursorHand();
    BOOL IsHighlighted() const { return m_bHighlighted; }
    HBITMAP GetImage() const { return m_hImage; }
    HBITMAP GetHotImage() const { return m_hImageHot; }

    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;

    int m_nFlatStyle;
    BOOL m_bTransparent;
    BOOL m_bDrawFocus;

protected:
    void PreSubclassWindow() override;
    // Paints the parent's background under the button (transparent buttons).
    void DrawParentBackground(HDC hdc, const RECT& rect);
    void ClearImages();

    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

    HBITMAP m_hImage;
    HBITMAP m_hImageHot;
    BOOL m_bAutoDestroy;
    COLORREF m_clrFace;  // CLR_INVALID: the system's button face
    COLORREF m_clrText;  // CLR_INVALID: the system's button text
    HCURSOR m_hCursor;
    BOOL m_bHighlighted;
};
