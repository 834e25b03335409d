/*
 * Paints the lines the content model has already laid out, taking positions and advances from it,
 * so nothing here measures or wraps text. The GDI path keeps one font between calls and rebuilds
 * it from the model's description; the GDI+ path borrows the caller's font and keeps no state. The
 * selection is a separate pass over the text and needs the same offset.
 */
#include "layers/textbox/TB_TextPainter.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <string>
#include <vector>

#include "layers/textbox/TB_GdiMeasurer.h"

TB_TextPainter::~TB_TextPainter() {
  if (font) ::DeleteObject(font);
}

int TB_TextPainter::Paint(HDC dc, TB_Text& content, int dx, int dy) {
  if (!font || size != content.size || content.displayFontStale) {
    if (font) ::DeleteObject(font);
    // A negative lfHeight sets the em height, not the cell height; a size of 120 becomes -120.
    LOGFONTW lf = TB_LogFont(content.logFont, -content.size);
    font = ::CreateFontIndirectW(&lf);
    if (!font) {
      LOGFONTW gui = {};
      ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
      gui.lfHeight = -content.size;
      font = ::CreateFontIndirectW(&gui);
    }
    size = content.size;
    content.displayFontStale = false;
  }
  HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
  UINT oldAlign = ::SetTextAlign(dc, TA_LEFT | TA_TOP);
  std::wstring s;
  std::vector<INT> advances;
  for (const auto& block : content.blocks) {
    for (const auto& line : block->lines) {
      s.clear();
      advances.clear();
      for (int i = line->first; i <= line->last && i < (int)content.text.size(); ++i) {
        wchar_t c = content.text[i];
        // Left out of both arrays, since ExtTextOutW reads one advance per character of the
        // string.
        if (c == L'\n') continue;
        s.push_back(content.password ? L'*' : c);
        // widths starts at the line's first character: with first 4, character 6 takes widths[2].
        advances.push_back(line->widths[i - line->first]);
      }
      if (!s.empty())
        ::ExtTextOutW(dc, dx + line->x, dy + line->y, 0, nullptr, s.data(), (UINT)s.size(), advances.data());
    }
  }
  ::SetTextAlign(dc, oldAlign);
  // The font must leave the DC before a later call or the destructor deletes it.
  if (oldFont) ::SelectObject(dc, oldFont);
  return (int)content.blocks.size();
}

int TB_TextPainter::PaintGdiplus(Gdiplus::Graphics& graphics, const Gdiplus::Font& font,
                                 const Gdiplus::Brush& brush, const TB_Text& content, float dx, float dy) {
  int drawn = 0;
  for (const auto& block : content.blocks) {
    for (const auto& line : block->lines) {
      float x = dx + (float)line->x;
      for (int i = line->first; i <= line->last && i < (int)content.text.size(); ++i) {
        const wchar_t c = content.text[i] == L'\n' ? 0 : content.password ? L'*' : (wchar_t)content.text[i];
        if (c) {
          graphics.DrawString(&c, 1, &font, Gdiplus::RectF(x, dy + (float)line->y, 0, 0), nullptr, &brush);
          ++drawn;
        }
        x += (float)line->widths[i - line->first];
      }
    }
  }
  return drawn;
}

int TB_TextPainter::DrawSelection(HDC dc, const TB_Text& content, int dx, int dy) {
  if (!content.HasSelection()) return 0;
  // hi is the last selected character, inclusive like line->last: anchor 2 and caret 5 give 2 to
  // 4.
  int lo = content.SelectionStart(), hi = content.SelectionEnd() - 1;
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(WHITE_BRUSH));
  // Without a pen, Rectangle fills one pixel less at the right and bottom, which the + 1s below
  // make up.
  HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
  int oldRop = ::SetROP2(dc, R2_XORPEN);
  for (const auto& block : content.blocks) {
    for (const auto& line : block->lines) {
      int from = std::max(lo, line->first), to = std::min(hi, line->last);
      if (from > to) continue;
      TB_Rect a = content.CharRect(from, line.get()), b = content.CharRect(to, line.get());
      int bottom = line->y + content.LineHeight();
      ::Rectangle(dc, dx + a.left, dy + line->y, dx + b.right + 1, dy + bottom + 1);
    }
  }
  ::SetROP2(dc, oldRop);
  ::SelectObject(dc, oldPen);
  ::SelectObject(dc, oldBrush);
  return 1;
}
