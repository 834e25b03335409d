/*
 * Measures characters with a GDI font held selected in a memory DC. SelectFont has to succeed
 * before CharWidth or Metrics mean anything; until then widths are 0. A later failure leaves the
 * former font and metrics in place.
 */
#include "layers/textbox/TB_GdiMeasurer.h"

#include <cstring>

LOGFONTW TB_LogFont(const TB_FontDesc& desc, int height) {
  LOGFONTW lf = {};
  lf.lfHeight = height;
  lf.lfWeight = desc.weight;
  lf.lfItalic = desc.italic ? 1 : 0;
  lf.lfCharSet = desc.charSet;
  lf.lfOutPrecision = OUT_TT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  // A longer face name is cut to LF_FACESIZE - 1 units, which leaves room for the terminator.
  size_t n = desc.face.size() < LF_FACESIZE - 1 ? desc.face.size() : LF_FACESIZE - 1;
  memcpy(lf.lfFaceName, desc.face.data(), n * sizeof(wchar_t));
  lf.lfFaceName[n] = 0;
  return lf;
}

TB_GdiMeasurer::TB_GdiMeasurer() { dc = ::CreateCompatibleDC(nullptr); }

TB_GdiMeasurer::~TB_GdiMeasurer() {
  // GDI does not delete a font that is selected in a DC, so the original one goes back first.
  if (dc && oldFont) ::SelectObject(dc, oldFont);
  if (font) ::DeleteObject(font);
  if (dc) ::DeleteDC(dc);
}

bool TB_GdiMeasurer::SelectFont(const TB_FontDesc& desc) {
  if (!dc) return false;
  LOGFONTW lf = TB_LogFont(desc, -1000);
  HFONT made = ::CreateFontIndirectW(&lf);
  if (!made) {
    // The GUI font's face at the reference size.
    LOGFONTW gui = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
    gui.lfHeight = -1000;
    made = ::CreateFontIndirectW(&gui);
  }
  if (!made) return false;
  HGDIOBJ previous = ::SelectObject(dc, made);
  // Only the first call sees the DC's original font; later calls replace one of ours, deleted once
  // the new font has taken its place.
  if (!oldFont) oldFont = previous;
  if (font) ::DeleteObject(font);
  font = made;
  TEXTMETRICW tm = {};
  ::GetTextMetricsW(dc, &tm);
  metrics.height = tm.tmHeight;
  metrics.ascent = tm.tmAscent;
  metrics.descent = tm.tmDescent;
  metrics.internalLeading = tm.tmInternalLeading;
  return true;
}

int TB_GdiMeasurer::CharWidth(char16_t c) {
  if (!dc || !font) return 0;
  INT w = 0;
  if (!::GetCharWidth32W(dc, c, c, &w)) return 0;
  return w;
}

std::u16string TB_GdiMeasurer::FaceName() const {
  wchar_t face[LF_FACESIZE] = {};
  if (dc) ::GetTextFaceW(dc, LF_FACESIZE, face);
  return std::u16string((const char16_t*)face);
}
