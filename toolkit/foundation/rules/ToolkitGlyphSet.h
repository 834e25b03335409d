// The glyphs the paint managers, buttons and bars draw from: a table of 50 numbered glyphs
// and a few used directly (drop-down arrows, the expand chevron, the sub-menu arrows). Base
// glyphs are drawn as pictures below; the others are base glyphs turned clockwise.
#pragma once

#include "toolkit/foundation/rules/CSolPaintManagerGlyph.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kv::toolkit {

class ToolkitGlyphSet {
public:
  static constexpr int kCount = 50;

  ToolkitGlyphSet();
  ToolkitGlyphSet(const ToolkitGlyphSet&) = delete;
  ToolkitGlyphSet& operator=(const ToolkitGlyphSet&) = delete;

  // The numbered glyph; null outside 0..49.
  const CSolPaintManagerGlyph* Get(int number) const;

  // The 5 x 3 drop-down arrow pointing down, and its copies turned by 90 (left) and 270
  // (right).
  const CSolPaintManagerGlyph& DropDownArrow() const { return *m_direct[0]; }
  const CSolPaintManagerGlyph& DropDownArrowLeft() const { return *m_direct[1]; }
  const CSolPaintManagerGlyph& DropDownArrowRight() const { return *m_direct[2]; }
  // The 8 x 5 double chevron pointing right and its copy turned by 90 (down).
  const CSolPaintManagerGlyph& ExpandChevron() const { return *m_direct[3]; }
  const CSolPaintManagerGlyph& ExpandChevronDown() const { return *m_direct[4]; }
  // The 12 x 16 sub-menu arrows pointing right, plain and with a line along the left edge.
  const CSolPaintManagerGlyph& MenuArrow() const { return *m_direct[5]; }
  const CSolPaintManagerGlyph& MenuArrowWithLine() const { return *m_direct[6]; }

private:
  const CSolPaintManagerGlyph* Base(const char* const* rows, int height, int colorCount);
  const CSolPaintManagerGlyph* Turned(const CSolPaintManagerGlyph* from, int degrees);

  std::vector<std::unique_ptr<uint32_t[]>> m_tables;
  std::vector<std::unique_ptr<CSolPaintManagerGlyph>> m_glyphs;
  const CSolPaintManagerGlyph* m_numbered[kCount] = {};
  const CSolPaintManagerGlyph* m_direct[7] = {};
};

}  // namespace kv::toolkit
