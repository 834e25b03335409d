/*
 * Keeps a small table of colour indices that is either borrowed or owned. The constructor only
 * points at the caller's table, while copying and rotating allocate a new one; m_owned records
 * which case holds, and Empty frees the table only when it is set.
 */
#include "toolkit/foundation/rules/CSolPaintManagerGlyph.h"

#include <new>

// The table is not copied, so it must outlive the glyph. A null table or a size below 1 gives an
// empty glyph.
CSolPaintManagerGlyph::CSolPaintManagerGlyph(int width, int height, int colorCount, const uint32_t* table) {
  Reset();
  if (width > 0 && height > 0 && table) {
    m_width = width;
    m_height = height;
    m_colorCount = colorCount;
    m_table = table;
  }
}

// Forgets the table without freeing it; a glyph that may own one has to go through Empty.
void CSolPaintManagerGlyph::Reset() {
  m_width = 0;
  m_height = 0;
  m_colorCount = 1;
  m_table = nullptr;
  m_owned = false;
}

void CSolPaintManagerGlyph::Empty() {
  if (m_owned) delete[] m_table;
  Reset();
}

bool CSolPaintManagerGlyph::CopyFrom(const CSolPaintManagerGlyph& other) {
  // Emptying first would destroy the source.
  if (&other == this) return true;
  Empty();
  if (!other.m_table || other.m_width <= 0 || other.m_height <= 0) return true;
  if (other.m_width > kMaxSide || other.m_height > kMaxSide) return false;
  const size_t n = size_t(other.m_width) * size_t(other.m_height);
  uint32_t* table = new (std::nothrow) uint32_t[n];
  if (!table) return false;
  for (size_t i = 0; i < n; ++i) table[i] = other.m_table[i];
  m_table = table;
  m_owned = true;
  m_width = other.m_width;
  m_height = other.m_height;
  m_colorCount = other.m_colorCount;
  return true;
}

bool CSolPaintManagerGlyph::Rotate(int degrees) {
  if (degrees != 90 && degrees != 180 && degrees != 270) return true;
  if (!m_table || m_width <= 0 || m_height <= 0) return true;
  const int w = m_width, h = m_height;
  const size_t n = size_t(w) * size_t(h);
  uint32_t* turned = new (std::nothrow) uint32_t[n];
  // The glyph is still untouched here, so a failure leaves it as it was.
  if (!turned) return false;
  const int newWidth = degrees == 180 ? w : h;
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      int nr, nc;
      if (degrees == 90) {
        // In a picture 3 wide and 2 high, the top-left entry (r 0, c 0) goes to row 0, column 1,
        // the top right of the 2-wide result.
        nr = c;
        nc = h - 1 - r;
      } else if (degrees == 180) {
        nr = h - 1 - r;
        nc = w - 1 - c;
      } else {
        nr = w - 1 - c;
        nc = r;
      }
      turned[size_t(nr) * size_t(newWidth) + size_t(nc)] = m_table[size_t(r) * size_t(w) + size_t(c)];
    }
  }
  // The turned picture replaces the table; a static table is not written to, the glyph
  // owns its turned copy instead.
  if (m_owned) delete[] m_table;
  m_table = turned;
  m_owned = true;
  if (degrees != 180) {
    m_width = h;
    m_height = w;
  }
  return true;
}

uint32_t CSolPaintManagerGlyph::GetColorIndex(int x, int y) const {
  if (!m_table || x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
  return m_table[size_t(x) + size_t(y) * size_t(m_width)];
}
