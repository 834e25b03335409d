// Draws a laid-out content model with GDI: each line with its own advances in the display font
// (the model's font at its current size, made again when the size changes), and the selection
// inverted with an XOR fill. Or with GDI+, one character at a time at the same advances, in a
// font and brush the editor gives.
#pragma once

#include <windows.h>

#include "layers/textbox/TB_Text.h"

namespace Gdiplus {
class Graphics;
class Font;
class Brush;
}  // namespace Gdiplus

class TB_TextPainter {
public:
  TB_TextPainter() = default;
  ~TB_TextPainter();
  TB_TextPainter(const TB_TextPainter&) = delete;
  TB_TextPainter& operator=(const TB_TextPainter&) = delete;

  // Draws at the offset; answers the number of paragraphs.
  int Paint(HDC dc, TB_Text& content, int dx, int dy);
  // The same with GDI+: each character alone at its line's origin plus the widths before it.
  // Answers the number of characters drawn.
  static int PaintGdiplus(Gdiplus::Graphics& graphics, const Gdiplus::Font& font, const Gdiplus::Brush& brush,
                          const TB_Text& content, float dx, float dy);
  // Nothing without a selection (0); a second call erases what the first drew.
  int DrawSelection(HDC dc, const TB_Text& content, int dx, int dy);

private:
  HFONT font = nullptr;
  int size = -1;
};
