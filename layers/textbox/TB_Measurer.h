// What the text-box content model needs of a font: the advance of one character and the
// metrics, both at the reference size of 1000 units per em. Windows answers them with GDI on a
// font 1000 units high; natively FreeType reads the same font file, and tests use a fixed-width
// stand-in.
#pragma once

#include <cstdint>
#include <string>

// The nominal font of a text box: a face name and a height as a LOGFONTW has them (a negative
// height is the em size, its absolute value the nominal size).
struct TB_FontDesc {
  std::u16string face;
  int height = 0;
  int weight = 400;
  bool italic = false;
  uint8_t charSet = 1;  // DEFAULT_CHARSET
};

// A font's metrics at the reference size, as GetTextMetricsW answers them.
struct TB_Metrics {
  int height = 0;
  int ascent = 0;
  int descent = 0;
  int internalLeading = 0;
};

class TB_Measurer {
public:
  virtual ~TB_Measurer() = default;
  // Makes the face of the description current at the reference size (height -1000). A face
  // that cannot be had falls back to another; false only when nothing can measure at all.
  virtual bool SelectFont(const TB_FontDesc& font) = 0;
  // The advance of one UTF-16 unit at the reference size.
  virtual int CharWidth(char16_t c) = 0;
  virtual TB_Metrics Metrics() = 0;
};

// Every character of the same width (wide ones, above U+00FF, of another), the line feed of
// none unless set apart; metrics of 1000 units with an ascent of 800. Single characters can be
// given widths of their own. Counts its width questions.
class TB_FixedMeasurer : public TB_Measurer {
public:
  explicit TB_FixedMeasurer(int narrow = 500, int wide = 1000);
  bool SelectFont(const TB_FontDesc&) override { return true; }
  int CharWidth(char16_t c) override;
  TB_Metrics Metrics() override { return metrics; }

  void SetWidth(char16_t c, int width);

  TB_Metrics metrics;
  int calls = 0;

private:
  int narrow, wide;
  int own[128];
  bool hasOwn[128];
};
