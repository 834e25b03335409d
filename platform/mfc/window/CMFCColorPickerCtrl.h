// A colour control in one of two kinds: the picker, a field of hues (across) and saturations
// (up) with a cross at the current colour, and the luminance bar, the current hue and saturation
// from light (top) to dark with a marker at the current luminance. A press or a drag with the
// left button sets the colour; GetColor reports it. The control draws itself (owner-drawn).
#pragma once

#include "platform/mfc/window/CButton.h"

class CPalette;

class CMFCColorPickerCtrl : public CButton
{
    DECLARE_DYNCREATE(CMFCColorPickerCtrl)
public:
    enum COLORTYPE { CURRENT, LUMINANCE, PICKER, HEX, HEX_GREYSCALE };

    CMFCColorPickerCtrl();
    ~CMFCColorPickerCtrl() override;

    void SetType(COLORTYPE colorType);
    COLORTYPE GetType() const { return m_colorType; }
    void SetPalette(CPalette* pPalette) { m_pPalette = pPalette; }
    // Takes the colour's hue, luminance and saturation (a grey keeps the hue it had).
    void SetColor(COLORREF color);
    COLORREF GetColor() const;
    void SetHLS(double hue, double luminance, double saturation, BOOL bInvalidate = TRUE);
    void GetHLS(double* hue, double* luminance, double* saturation) const;
    double GetHue() const { return m_dblHue; }
    double GetLuminance() const { return m_dblLum; }
    double GetSaturation() const { return m_dblSat; }
    void SetLuminanceBarWidth(int w);
    int GetLuminanceBarWidth() const { return m_nLumBarWidth; }

    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;

protected:
    void PreSubclassWindow() override;
    // The colour at a client point (picker: hue and saturation; luminance bar: luminance).
    void SelectAt(CPoint point);

    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg UINT OnGetDlgCode();
    DECLARE_MESSAGE_MAP()

    COLORTYPE m_colorType;
    CPalette* m_pPalette;
    double m_dblHue;
    double m_dblLum;
    double m_dblSat;
    int m_nLumBarWidth;
};
