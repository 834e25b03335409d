// The content model's measurer over a TrueType file read with FreeType: advances and metrics at
// 1000 pixels per em, rounded as GDI rounds a font of height -1000 (the advance from the font's
// horizontal metrics, the ascent and descent from its OS/2 Windows values).
#pragma once

#include <string>

#include "layers/textbox/TB_Measurer.h"

class TB_FreeTypeMeasurer : public TB_Measurer {
public:
  explicit TB_FreeTypeMeasurer(const std::string& path);
  ~TB_FreeTypeMeasurer() override;
  TB_FreeTypeMeasurer(const TB_FreeTypeMeasurer&) = delete;
  TB_FreeTypeMeasurer& operator=(const TB_FreeTypeMeasurer&) = delete;

  bool IsOpen() const { return face != nullptr; }
  // The face name is not looked at: the file is the font.
  bool SelectFont(const TB_FontDesc&) override { return IsOpen(); }
  int CharWidth(char16_t c) override;
  TB_Metrics Metrics() override { return metrics; }

  int calls = 0;

private:
  void* library = nullptr;
  void* face = nullptr;
  int unitsPerEm = 1000;
  TB_Metrics metrics;
};
