// The content model's measurer under Windows: GetCharWidthW and GetTextMetricsW of the font of
// the description at height -1000, selected into a screen DC. A face that cannot be created
// falls back to the GUI font, so measuring never runs on a null font.
#pragma once

#include <windows.h>

#include "layers/textbox/TB_Measurer.h"

class TB_GdiMeasurer : public TB_Measurer {
public:
  TB_GdiMeasurer();
  ~TB_GdiMeasurer() override;
  TB_GdiMeasurer(const TB_GdiMeasurer&) = delete;
  TB_GdiMeasurer& operator=(const TB_GdiMeasurer&) = delete;

  bool SelectFont(const TB_FontDesc& font) override;
  int CharWidth(char16_t c) override;
  TB_Metrics Metrics() override { return metrics; }
  // The face GDI chose for the description.
  std::u16string FaceName() const;

private:
  HDC dc = nullptr;
  HFONT font = nullptr;
  HGDIOBJ oldFont = nullptr;
  TB_Metrics metrics;
};

// A LOGFONTW of the description at the given height.
LOGFONTW TB_LogFont(const TB_FontDesc& font, int height);
