// The picker kinds of CSolColorCtrl: the cell kinds (honeycomb, grey, RGB and CMY mixers,
// comparison) and the bitmap kinds (HSL panel, basic hue, roller, axis planes, RGB and CMY
// cubes). Their geometry and colour maths are the plain rules of ColorPickerRules.
#pragma once

#include <vector>

#include "toolkit/controls/color/CSolColorCtrl.h"
#include "toolkit/controls/color/PickerBitmap.h"
#include "toolkit/controls/rules/ColorPickerRules.h"

// Whether gradients are drawn in 4 x 4 blocks (displays of 8 bits per pixel or fewer).
bool SolColorPickerLowColor();

// Base of the kinds that draw separate cells. Resize lays out m_cells, Paint draws them, and a
// press or drag looks up the cell under the pointer and sets the colour picked from it. As it
// stands, with IsMixer() false, it is the honeycomb; derived kinds replace the layout or the two
// hooks at the end.
class CSolColorCtrl::cell_based_data_t : public CSolColorCtrl::any_picker_data_t {
public:
  using cell_t = kv::controls::ColorCell;
  // Differs from the slider and panel modes of hsl_panel_data_t (4 and 5); 0 means that no drag is
  // running.
  enum { kDragCells = 6 };

  void Resize(CDC& dc, CPalette* pPalette, int cx, int cy, bool bKeepCells) override;
  void Reset() override { m_nDragMode = 0; }
  void Paint(CDC& dc, CPalette* pPalette) override;
  void OnButtonDown(UINT nFlags, int x, int y) override;
  void OnButtonUp(UINT, int, int) override { m_nDragMode = 0; }
  void OnDrag(UINT nFlags, int x, int y) override;

  static void DrawCell(CDC& dc, const cell_t& cell, bool bSelected);

  // Rebuilt or updated by the layout functions. The indexes from cellAt and selectedCells refer to
  // this vector, so they must not be kept across a new layout.
  std::vector<cell_t> m_cells;

protected:
  // Both hooks are passed to the selection and picking rules. Kind() also chooses the bands of a
  // mixer, and its default makes the plain mixer the grey one.
  virtual bool IsMixer() const { return false; }
  virtual kv::controls::MixerKind Kind() const { return kv::controls::MixerKind::Grey; }
};

// Replaces the honeycomb by bands and turns IsMixer() on; drawing and dragging stay those of the
// cell base.
class CSolColorCtrl::grayscale_mixer_data_t : public CSolColorCtrl::cell_based_data_t {
public:
  void Resize(CDC& dc, CPalette* pPalette, int cx, int cy, bool bKeepCells) override;

protected:
  bool IsMixer() const override { return true; }
};

class CSolColorCtrl::rgb_mixer_data_t : public CSolColorCtrl::grayscale_mixer_data_t {
protected:
  kv::controls::MixerKind Kind() const override { return kv::controls::MixerKind::Rgb; }
};

class CSolColorCtrl::cmy_mixer_data_t : public CSolColorCtrl::grayscale_mixer_data_t {
protected:
  kv::controls::MixerKind Kind() const override { return kv::controls::MixerKind::Cmy; }
};

// Its cells depend on the current and the old colour as well as on the size, so each of the three
// setters lays them out again. Paint draws no selection.
class CSolColorCtrl::diff_data_t : public CSolColorCtrl::cell_based_data_t {
public:
  void Resize(CDC& dc, CPalette* pPalette, int cx, int cy, bool bKeepCells) override;
  void SetColor(COLORREF clr) override;
  void SetOldColor(COLORREF clr) override;
  void Paint(CDC& dc, CPalette* pPalette) override;
};

// The HSL mixer panel (mode 1) and the base of the basic hue, the roller and the planes.
class CSolColorCtrl::hsl_panel_data_t : public CSolColorCtrl::any_picker_data_t {
public:
  enum { kDragSlider = 4, kDragPanel = 5 };

  void Resize(CDC& dc, CPalette* pPalette, int cx, int cy, bool bKeepCells) override;
  void Reset() override;
  void Paint(CDC& dc, CPalette* pPalette) override;
  void OnButtonDown(UINT nFlags, int x, int y) override;
  void OnButtonUp(UINT, int, int) override { m_nDragMode = 0; }
  void OnDrag(UINT nFlags, int x, int y) override;
  void SetColor(COLORREF clr) override;
  void SetHSL(double hue, double luminance, double saturation) override;
  // The two Make methods are virtual apart from FillSlider and FillPanel, so a kind can change the
  // pixels alone and keep the way its bitmaps are made.
  virtual void MakeSliderBitmap(CDC& dc, CPalette* pPalette);
  virtual void MakePanelBitmap(CDC& dc, CPalette* pPalette);

  static void DrawMark(CDC& dc, CPoint centre, int cx, int cy);

  // PickerBitmap cannot be copied, so neither can a picker of this kind.
  PickerBitmap m_panel, m_slider;
  // Kept apart from the bitmaps' own IsValid(): a bitmap can exist while its flag is FALSE.
  BYTE m_bPanelValid = FALSE, m_bSliderValid = FALSE;
  CPoint m_mark{0, 0};
  kv::controls::PanelLayout m_layout;

protected:
  // Asks only whether both bitmaps exist; m_bPanelValid and m_bSliderValid play no part in the
  // answer.
  bool HasBitmaps() const { return m_panel.IsValid() && m_slider.IsValid(); }
  void ColorFromHsl();
  // The steps in which the derived kinds differ: filling the two bitmaps, turning a drag into a
  // colour, and placing and drawing the marks.
  virtual void FillPanel();
  virtual void FillSlider();
  virtual void DragSlider(int s);
  virtual void DragPanel(CPoint p);
  virtual void UpdateMark();
  virtual void PaintMarks(CDC& dc);
  virtual void PaintPanel(CDC& dc);
};

// Replaces the fills, drags and marks as well as both colour setters, but takes resizing, painting
// and button handling from the panel.
class CSolColorCtrl::hsl_basic_hue_data_t : public CSolColorCtrl::hsl_panel_data_t {
public:
  void SetColor(COLORREF clr) override;
  void SetHSL(double hue, double luminance, double saturation) override;

protected:
  void FillPanel() override;
  void FillSlider() override;
  void DragSlider(int s) override;
  void DragPanel(CPoint p) override;
  void UpdateMark() override;
  void PaintMarks(CDC& dc) override;
};

// Has its own presses, drags and panel drawing around m_wheel. The slider's fill and drag are
// those of the HSL panel.
class CSolColorCtrl::hsl_roller_data_t : public CSolColorCtrl::hsl_panel_data_t {
public:
  void OnButtonDown(UINT nFlags, int x, int y) override;
  void OnDrag(UINT nFlags, int x, int y) override;

  kv::controls::RollerGeometry m_wheel;

protected:
  void FillPanel() override;
  void PaintMarks(CDC& dc) override;
  void PaintPanel(CDC& dc) override;
};

// One class serves the different axes: m_nAxis, given at construction, tells the objects apart, so
// the overrides have to consult it instead of relying on a subclass for each axis.
class CSolColorCtrl::xyz_plain_data_t : public CSolColorCtrl::hsl_panel_data_t {
public:
  explicit xyz_plain_data_t(int nAxis) : m_nAxis(nAxis) {}
  void SetColor(COLORREF clr) override;

  int m_nAxis;

protected:
  void FillPanel() override;
  void FillSlider() override;
  void DragSlider(int s) override;
  void DragPanel(CPoint p) override;
  void UpdateMark() override;
  void PaintMarks(CDC& dc) override;
};

// Derives from the root picker, not from the HSL panel: it has one bitmap and no slider, and its
// handles take the place of the panel's mark.
class CSolColorCtrl::rgb_cube_data_t : public CSolColorCtrl::any_picker_data_t {
public:
  void Resize(CDC& dc, CPalette* pPalette, int cx, int cy, bool bKeepCells) override;
  void Reset() override;
  void Paint(CDC& dc, CPalette* pPalette) override;
  void OnButtonDown(UINT nFlags, int x, int y) override;
  void OnButtonUp(UINT, int, int) override { m_nDragMode = 0; }
  void OnDrag(UINT nFlags, int x, int y) override;
  void SetColor(COLORREF clr) override;
  void MakeCube(CDC& dc);
  void UpdateHandles();

  PickerBitmap m_cube;
  // Colours held in ordinary memory beside m_cube, so they do not disappear when the bitmap is
  // dropped.
  std::vector<kv::controls::Rgb> m_cubeBits;
  kv::controls::CubeGeometry m_geometry;
  kv::controls::CubeHandles m_handles;

protected:
  // The only difference between the two cubes; the CMY cube overrides nothing else.
  virtual bool IsCmy() const { return false; }
};

class CSolColorCtrl::cmy_cube_data_t : public CSolColorCtrl::rgb_cube_data_t {
protected:
  bool IsCmy() const override { return true; }
};
