// A small picture of colour indices (0 transparent, 1 the glyph colour, more for glyphs of
// several colours) that the paint manager draws arrows, marks and caption buttons with.
// The table is row-major, width x height entries; a glyph either owns its table or refers
// to a static one.
#pragma once

#include <cstddef>
#include <cstdint>

class CSolPaintManagerGlyph {
public:
  CSolPaintManagerGlyph() { Reset(); }
  CSolPaintManagerGlyph(int width, int height, int colorCount, const uint32_t* table);
  ~CSolPaintManagerGlyph() { Empty(); }
  CSolPaintManagerGlyph(const CSolPaintManagerGlyph&) = delete;
  CSolPaintManagerGlyph& operator=(const CSolPaintManagerGlyph&) = delete;

  // Larger glyphs are refused by CopyFrom (glyphs are icons of a few pixels).
  static constexpr int kMaxSide = 4096;

  void Reset();
  void Empty();
  // False when the other glyph's size is out of range or memory runs out; this glyph is
  // then empty.
  bool CopyFrom(const CSolPaintManagerGlyph& other);
  // Clockwise by 0, 90, 180 or 270 degrees; other angles leave the glyph unchanged.
  bool Rotate(int degrees);

  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int GetColorCount() const { return m_colorCount; }
  const uint32_t* GetTable() const { return m_table; }
  bool IsOwned() const { return m_owned; }
  // The colour index at (x, y); 0 outside the glyph.
  uint32_t GetColorIndex(int x, int y) const;

private:
  int m_width;
  int m_height;
  int m_colorCount;
  const uint32_t* m_table;
  bool m_owned;
};
