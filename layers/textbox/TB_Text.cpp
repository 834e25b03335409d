/*
 * Keeps the characters of a text box with their advances at 1000 units per em, and turns them into
 * blocks and lines that the caret, hit tests and redraw rectangles read. Setting the text or font
 * runs the full layout, which scales the advances to the current size, searches for a fitting size
 * if asked, and places the blocks. An edit changes the text and its advances together, then tries
 * to lay out just the block it touched and falls back to the full layout when anything below could
 * move. Non-empty text ends in a closing line feed that edits never remove, so there is an index
 * for the caret after the last character. Line pointers do not survive a layout, so edits copy
 * what they need first.
 */
#include "layers/textbox/TB_Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The longest text a box keeps: indexes, sums and the per-character arrays stay far inside int
// and a hostile paste cannot grow them without bound.
const size_t maxTextLength = 1u << 24;
// The largest em size in layout units (10,000 points in tenths of a point, with room to spare):
// a scaled advance, 65,535 x size / 1000, stays an int.
const int maxSize = 1000000;

}  // namespace

TB_Text::TB_Text(TB_Measurer* measurer, uint32_t flags, const TB_FontDesc* font, int left, int top, int right,
                 int bottom)
    : flags(flags), measurer(measurer) {
  // A measurer passed in is not owned and must outlive the box; without one the box makes and owns
  // a fixed-width one.
  if (!this->measurer) {
    ownMeasurer = std::make_unique<TB_FixedMeasurer>();
    this->measurer = ownMeasurer.get();
  }
  layoutRect = {left, top, right, bottom};
  metrics = this->measurer->Metrics();
  if (font) {
    logFont = *font;
    // The extent has to be set here: SetFont lays out an empty text, and Layout returns before it
    // reaches the extent.
    size = extent = NominalSize();
    SetFont(font);
  }
}

// The absolute height, capped at maxSize. It is widened to 64 bits first because the smallest int
// has no positive counterpart in an int.
int TB_Text::NominalSize() const {
  int64_t h = logFont.height;
  h = h < 0 ? -h : h;
  return (int)std::min<int64_t>(h, maxSize);
}

int TB_Text::LineHeight() const {
  if (metrics.ascent <= 0) return size;
  return TB_ClampInt((int64_t)metrics.height * size / metrics.ascent);
}

int TB_Text::Measure(char16_t c) {
  if (c == u'\n') return 0;
  // The substitution comes before the cache lookup, so every masked character shares the
  // asterisk's entry.
  if (password) c = u'*';
  auto it = widthCache.find(c);
  if (it != widthCache.end()) return it->second;
  int64_t w = measurer->CharWidth(c);
  // Half of the internal leading, relative to the font's height, widens each character: a leading
  // of 200 in a height of 1000 adds 100 units.
  if (metrics.height > 0) w += (int64_t)metrics.internalLeading * 500 / metrics.height;
  // A hostile font's advance plus its leading term may not fit the 16 bits a width is kept in.
  uint16_t stored = (uint16_t)std::clamp<int64_t>(w, 0, 65535);
  widthCache.emplace(c, stored);
  return stored;
}

int TB_Text::MeasureChar(char16_t c) { return Measure(c); }

int TB_Text::SetFont(const TB_FontDesc* font) {
  if (!font) return 0;
  logFont = *font;
  size = NominalSize();
  displayFontStale = true;
  measurer->SelectFont(logFont);
  // Cached widths belong to the previous face, so they go before anything is measured with the new
  // one.
  widthCache.clear();
  metrics = measurer->Metrics();
  return Layout();
}

// Replaces the whole text and puts the caret at its end with nothing selected. A length of zero or
// less means s ends in a null character; a null s leaves just the closing line feed.
int TB_Text::SetText(const char16_t* s, int length) {
  text.clear();
  charWidths.clear();
  if (s) {
    size_t n = length > 0 ? (size_t)length : std::char_traits<char16_t>::length(s);
    // One place is held back for the closing line feed added below.
    text.assign(s, std::min(n, maxTextLength - 1));
  }
  // A single-line box loses line breaks and tabs at both ends; inside, carriage returns vanish and
  // line feeds and tabs become spaces. A tab, "a", CR, LF, "b", LF becomes "a b".
  if (flags & TBF_SINGLELINE) {
    auto trimmed = [](char16_t c) { return c == u'\r' || c == u'\n' || c == u'\t'; };
    size_t b = 0, e = text.size();
    while (b < e && trimmed(text[b])) ++b;
    while (e > b && trimmed(text[e - 1])) --e;
    std::u16string one;
    one.reserve(e - b);
    for (size_t i = b; i < e; ++i) {
      char16_t c = text[i];
      if (c == u'\r') continue;
      one.push_back(c == u'\n' || c == u'\t' ? u' ' : c);
    }
    text.swap(one);
  }
  text.push_back(u'\n');
  charWidths.resize(text.size());
  for (size_t i = 0; i < text.size(); ++i) charWidths[i] = (uint16_t)Measure(text[i]);
  DeleteBlocks();
  BuildBlocks();
  int result = Layout();
  caret = anchor = ClampToLine((int)text.size());
  return result;
}

// Cuts the text into blocks with inclusive ends, each line feed belonging to the block it closes:
// "ab\nc\n" gives 0 to 2 and 3 to 4. A single-line box has one block over everything. The new
// blocks have no lines until a layout fills them.
void TB_Text::BuildBlocks() {
  blocks.clear();
  int n = (int)text.size();
  if (!n) return;
  if (flags & TBF_SINGLELINE) {
    auto b = std::make_unique<TB_Block>();
    b->first = 0;
    b->last = n - 1;
    blocks.push_back(std::move(b));
    return;
  }
  int start = 0;
  for (int i = 0; i < n; ++i) {
    if (text[i] == u'\n' || i == n - 1) {
      auto b = std::make_unique<TB_Block>();
      b->first = start;
      b->last = i;
      blocks.push_back(std::move(b));
      start = i + 1;
    }
  }
}

// Fills the scaled advances for an inclusive range, each rounded down by itself: 500 units at size
// 12 give 6. The array is indexed like the text, so it is resized even when one block is scaled.
void TB_Text::ScaleWidths(int from, int to, int s) {
  scaled.resize(text.size());
  for (int i = std::max(from, 0); i <= to && i < (int)scaled.size(); ++i)
    scaled[i] = (int)((int64_t)charWidths[i] * s / 1000);
}

// One layout at size s. For a single line the answer is compared with the box's width; otherwise
// it is the stacked height, without voffset, including a gap of a fifth of the size between
// blocks: three blocks of 24 at size 20 make 80. Trial passes leave commit false.
int64_t TB_Text::LayoutPass(int s, int voffset, bool commit) {
  ScaleWidths(0, (int)text.size() - 1, s);
  int W = layoutRect.Width();
  if (flags & TBF_SINGLELINE)
    return blocks.empty() ? 0 : blocks[0]->Layout(W, 0, voffset, s, flags, text, scaled, commit);
  int64_t y = voffset, total = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (i > 0) {
      int64_t gap = 2LL * s / 10;
      y += gap;
      total += gap;
    }
    int64_t h = blocks[i]->Layout(W, 0, TB_ClampInt(y), s, flags, text, scaled, commit);
    y += h;
    total += h;
  }
  return total;
}

int TB_Text::Layout() {
  for (auto& b : blocks) b->lines.clear();
  if (text.empty()) return 0;
  // The blocks follow the text and the mode: an owner may have changed the flags since.
  BuildBlocks();
  int oldSize = size;
  size = std::clamp(size, 0, maxSize);
  // The upper bound is the nominal size, not the current one, so text that was shrunk earlier can
  // grow back after a deletion.
  int low = std::min(size, 4), high = std::max(low, NominalSize());
  bool fit = (flags & TBF_FIT) != 0;
  int W = layoutRect.Width(), H = layoutRect.Height();
  int64_t total = 0;
  if (flags & TBF_SINGLELINE) {
    if (!fit) {
      total = LayoutPass(size, 0, true);
    } else {
      // Measured once at the nominal size, then reduced in proportion. If the text is 400 wide in
      // a box of 200 and 100 high in a box of 40, the ratios are 0.5 and 0.4, and size 100 becomes
      // 40.
      size = high;
      int64_t tw = LayoutPass(size, 0, false);
      int64_t h = ((int64_t)metrics.ascent + metrics.descent) * size / 1000;
      if (flags & TBF_FIT_WIDTH_ONLY) {
        if (tw > W && tw > 0) size = (int)((double)size * W / (double)tw);
      } else if (tw <= W) {
        if (h > H && h > 0) size = (int)((int64_t)size * H / h);
      } else if (tw > 0) {
        double ratio = (double)W / (double)tw;
        if (h > 0) ratio = std::min(ratio, (double)H / (double)h);
        size = (int)((double)size * ratio);
      }
      size = std::clamp(size, 0, maxSize);
      h = ((int64_t)metrics.ascent + metrics.descent) * size / 1000;
      int64_t voffset = (flags & TBF_VCENTER) ? (H - h) / 2 : (flags & TBF_BOTTOM) ? H - h : 0;
      total = LayoutPass(size, TB_ClampInt(voffset), true);
    }
  } else if (!fit) {
    total = LayoutPass(size, 0, true);
  } else {
    // Bisection between low and high, from the current size; bounded since the interval halves.
    for (int round = 0; round < 64; ++round) {
      total = LayoutPass(size, 0, false);
      if (high == low || total == H) break;
      int next;
      // Too tall lowers the upper bound, otherwise the lower one rises. With bounds 4 and 100,
      // size 100 too tall leads to 52; if that fits, 76 is next. Rounding down makes next equal
      // size once the bounds are neighbours, which ends the search. Text too tall even at the
      // lower bound stays there and starts at the top.
      if (total > H) {
        high = size;
        next = (low + size) / 2;
      } else {
        low = size;
        next = (high + size) / 2;
      }
      if (next == size) break;
      size = next;
    }
    int64_t voffset = 0;
    if (total < H) voffset = (flags & TBF_VCENTER) ? (H - total) / 2 : (flags & TBF_BOTTOM) ? H - total : 0;
    // The search ran trial passes alone, so this pass is needed to commit the lines at the chosen
    // size and offset.
    total = LayoutPass(size, TB_ClampInt(voffset), true);
  }
  extent = TB_ClampInt(total);
  if (size != oldSize) displayFontStale = true;
  if (anchor == caret) {
    caret = anchor = ClampToLine(caret);
  } else {
    caret = ClampToLine(caret);
    anchor = ClampToLine(anchor);
  }
  return 3;
}

// Edits insert in front of the closing line feed, so an empty text gets one before any index is
// clamped.
void TB_Text::EnsureClosingLineFeed() {
  if (!text.empty()) return;
  text = u"\n";
  charWidths.assign(1, 0);
  BuildBlocks();
}

int TB_Text::FullLayout() {
  DeleteBlocks();
  BuildBlocks();
  Layout();
  return TB_CHANGED_ALL;
}

// Finishes an edit already made in text and charWidths while the blocks still hold the old
// indexes. The old block and line describe the state before the edit; delta is the change in
// length. The answer tells how much to redraw.
int TB_Text::AfterEdit(int at, int delta, bool full, int oldBlock, int oldLineFirst, int oldLineLast) {
  int last = (int)text.size() - 1;
  anchor = std::clamp(anchor, -1, last);
  caret = std::clamp(caret, -1, last);
  if (full || oldBlock < 0 || oldBlock >= (int)blocks.size()) return FullLayout();
  TB_Block& block = *blocks[oldBlock];
  int oldHeight = block.height;
  block.last += delta;
  if (block.last < block.first || block.last > last) return FullLayout();
  ScaleWidths(block.first, block.last, size);
  int64_t h = block.Layout(layoutRect.Width(), block.x, block.y, size, flags, text, scaled, true);
  // A different height would move the blocks below, which the short path does not reposition.
  if (TB_ClampInt(h) != oldHeight) return FullLayout();
  for (size_t i = oldBlock + 1; i < blocks.size(); ++i) {
    blocks[i]->first += delta;
    blocks[i]->last += delta;
    for (auto& line : blocks[i]->lines) {
      line->first += delta;
      line->last += delta;
    }
  }
  int li = block.LineIndexOf(at);
  if (li < 0) return TB_CHANGED_BLOCK;
  const TB_Line& line = *block.lines[li];
  return line.first == oldLineFirst && line.last == oldLineLast + delta ? TB_CHANGED_LINE : TB_CHANGED_BLOCK;
}

int TB_Text::InsertChar(int index, char16_t c) {
  bool wasEmpty = text.empty();
  EnsureClosingLineFeed();
  if (text.size() >= maxTextLength) return TB_CHANGED_LINE;
  index = std::clamp(index, 0, (int)text.size() - 1);
  int bi = BlockIndexOf(index);
  const TB_Line* old = LineOf(index);
  // Copied before the edit, since the layout may destroy the line. The values -1 and -2 match no
  // real line, so a missing one never counts as unchanged.
  int oldFirst = old ? old->first : -1, oldLast = old ? old->last : -2;
  uint16_t w = (uint16_t)Measure(c);
  text.insert(text.begin() + index, c);
  charWidths.insert(charWidths.begin() + index, w);
  // A line feed splits a block, and a single line may need a new size, so both take the full
  // layout.
  bool full = wasEmpty || (flags & TBF_SINGLELINE) || c == u'\n';
  return AfterEdit(index, 1, full, bi, oldFirst, oldLast);
}

int TB_Text::DeleteChar(int index) {
  // The closing line feed is out of reach; such an index changes nothing.
  if (index < 0 || index >= (int)text.size() - 1) return TB_CHANGED_LINE;
  char16_t c = text[index];
  int bi = BlockIndexOf(index);
  const TB_Line* old = LineOf(index);
  int oldFirst = old ? old->first : -1, oldLast = old ? old->last : -2;
  text.erase(text.begin() + index);
  charWidths.erase(charWidths.begin() + index);
  bool full = (flags & TBF_SINGLELINE) || c == u'\n';
  return AfterEdit(index, -1, full, bi, oldFirst, oldLast);
}

// Replaces the characters from a up to but not including b, in either order. In "hello", replacing
// 1 to 3 with "a" gives "halo" and a delta of -1. Text beyond the length limit is cut off.
int TB_Text::ReplaceRange(int a, int b, const std::u16string& with) {
  bool wasEmpty = text.empty();
  EnsureClosingLineFeed();
  int closing = (int)text.size() - 1;
  a = std::clamp(a, 0, closing);
  b = std::clamp(b, 0, closing);
  if (a > b) std::swap(a, b);
  size_t room = maxTextLength - 1 - (text.size() - (size_t)(b - a));
  size_t n = std::min(with.size(), room);
  int ba = BlockIndexOf(a), bb = BlockIndexOf(b);
  const TB_Line* la = LineOf(a);
  const TB_Line* lb = LineOf(b);
  int oldFirst = la ? la->first : -1, oldLast = la ? la->last : -2;
  // The short path compares a single old line, so a range across lines or blocks is laid out in
  // full.
  bool full = wasEmpty || (flags & TBF_SINGLELINE) || ba != bb || la != lb;
  if (!full && b > a && ba >= 0 && b >= blocks[ba]->last) full = true;
  std::vector<uint16_t> widths(n);
  for (size_t i = 0; i < n; ++i) {
    if (with[i] == u'\n') full = true;
    widths[i] = (uint16_t)Measure(with[i]);
  }
  text.replace(a, b - a, with, 0, n);
  charWidths.erase(charWidths.begin() + a, charWidths.begin() + b);
  charWidths.insert(charWidths.begin() + a, widths.begin(), widths.end());
  return AfterEdit(a, (int)n - (b - a), full, ba, oldFirst, oldLast);
}

int TB_Text::BlockIndexOf(int index) const {
  if (blocks.empty()) return -1;
  // The blocks are in text order: the first whose last reaches the index.
  auto it = std::lower_bound(blocks.begin(), blocks.end(), index,
                             [](const std::unique_ptr<TB_Block>& b, int i) { return b->last < i; });
  // An index past the end belongs to the last block; -1 is answered only when there are no blocks.
  if (it == blocks.end()) return (int)blocks.size() - 1;
  return (int)(it - blocks.begin());
}

const TB_Line* TB_Text::LineOf(int index) const {
  int bi = BlockIndexOf(index);
  if (bi < 0) return nullptr;
  int li = blocks[bi]->LineIndexOf(index);
  return li < 0 ? nullptr : blocks[bi]->lines[li].get();
}

// Looks for a block containing the point, then goes by height alone, so points beside a block
// still find it. Above the first or below the last gives that block; a point in the gap between
// two gives -1.
int TB_Text::BlockAt(int x, int y) const {
  int n = (int)blocks.size();
  if (n == 1) return 0;
  if (n == 0) return -1;
  for (int i = 0; i < n; ++i) {
    const TB_Block& b = *blocks[i];
    if (x >= b.x && (int64_t)x < (int64_t)b.x + b.width && y >= b.y && (int64_t)y < (int64_t)b.y + b.height)
      return i;
  }
  for (int i = 0; i < n; ++i) {
    const TB_Block& b = *blocks[i];
    int64_t top = b.y, bottom = (int64_t)b.y + b.height;
    if (i == 0 && y <= top) return 0;
    if (y >= top && y <= bottom) return i;
    if (i == n - 1 && y >= bottom) return i;
  }
  return -1;
}

// Takes the first line whose top plus the size reaches y, so a point in the space between two
// lines goes to the lower one, and one below them all to the last.
int TB_Text::LineAt(int, int y, const TB_Block& block) const {
  int n = (int)block.lines.size();
  if (n == 0) return -1;
  if (n == 1) return 0;
  for (int i = 0; i < n; ++i)
    if ((int64_t)y <= (int64_t)block.lines[i]->y + size) return i;
  return n - 1;
}

int TB_Text::CharAt(int x, int y, const TB_Line* line) const {
  if (!line) {
    int bi = BlockAt(x, y);
    if (bi < 0) return -1;
    int li = LineAt(x, y, *blocks[bi]);
    if (li < 0) return -1;
    line = blocks[bi]->lines[li].get();
  }
  if (line->IsEmpty()) return -1;
  int64_t d = line->x;
  for (int j = line->first; j <= line->last; ++j) {
    size_t k = (size_t)(j - line->first);
    int64_t w = k < line->widths.size() ? line->widths[k] : (int64_t)charWidths[j] * size / 1000;
    // The left half of a character answers its own index, the right half the next one, as a caret
    // would fall. With widths of 10 from x 0, x 4 gives the first character and x 6 the second;
    // beyond the end gives the line's last.
    if (x <= d || x <= d + w / 2 || j == line->last) return j;
    d += w;
  }
  return -1;
}

TB_Rect TB_Text::CharRect(int index, const TB_Line* line) const {
  if (!line) line = LineOf(index);
  if (!line || index < line->first || index > line->last) return TB_Rect();
  int64_t left = line->x;
  for (int j = line->first; j < index; ++j) left += line->widths[j - line->first];
  int64_t right = left + line->widths[index - line->first];
  return {TB_ClampInt(left), line->y, TB_ClampInt(right), TB_ClampInt((int64_t)line->y + LineHeight())};
}

int TB_Text::ClampToLine(int index) const {
  const TB_Line* line = LineOf(index);
  if (!line) return index;
  if (index < line->first) return line->first;
  if (index > line->last) return line->last;
  return index;
}

// Moves by characters if chars is not zero, otherwise by lines; INT_MAX and INT_MIN go to the end
// and start of the current line. Unless extend is set, the anchor follows and the selection
// collapses.
int TB_Text::MoveCaret(int chars, int lines, bool extend) {
  if (caret < 0) return caret;
  auto position = [&](int index, int* bi, int* li) {
    *bi = BlockIndexOf(index);
    *li = *bi < 0 ? -1 : blocks[*bi]->LineIndexOf(index);
    return *li >= 0;
  };
  auto next = [&](int* bi, int* li) {
    if (*li + 1 < (int)blocks[*bi]->lines.size()) {
      ++*li;
      return true;
    }
    for (int b = *bi + 1; b < (int)blocks.size(); ++b)
      if (!blocks[b]->lines.empty()) {
        *bi = b, *li = 0;
        return true;
      }
    return false;
  };
  auto prev = [&](int* bi, int* li) {
    if (*li > 0) {
      --*li;
      return true;
    }
    for (int b = *bi - 1; b >= 0; --b)
      if (!blocks[b]->lines.empty()) {
        *bi = b, *li = (int)blocks[b]->lines.size() - 1;
        return true;
      }
    return false;
  };
  int bi, li;
  if (chars == INT_MAX || chars == INT_MIN) {
    if (position(caret, &bi, &li)) {
      const TB_Line& line = *blocks[bi]->lines[li];
      caret = chars == INT_MAX ? line.last : line.first;
    }
  } else if (chars > 0) {
    if (position(caret, &bi, &li)) {
      int64_t n = chars, c = caret;
      bool moved = true;
      while (c + n > blocks[bi]->lines[li]->last) {
        int64_t lineLast = blocks[bi]->lines[li]->last;
        if (!next(&bi, &li)) {
          moved = false;
          break;
        }
        n -= lineLast - c + 1;
        c = blocks[bi]->lines[li]->first;
      }
      if (moved) caret = TB_ClampInt(c + n);
    }
  } else if (chars < 0) {
    if (position(caret, &bi, &li)) {
      int64_t n = chars, c = caret;
      bool moved = true;
      while (c + n < blocks[bi]->lines[li]->first) {
        int64_t lineFirst = blocks[bi]->lines[li]->first;
        if (!prev(&bi, &li)) {
          moved = false;
          break;
        }
        n += c - lineFirst + 1;
        c = blocks[bi]->lines[li]->last;
      }
      if (moved) caret = TB_ClampInt(c + n);
    }
  } else if (lines != 0) {
    int steps = lines > 0 ? lines : -lines;
    for (int k = 0; k < steps && position(caret, &bi, &li); ++k) {
      // The horizontal position is taken anew from the caret at each step, so passing through a
      // short line loses the original column.
      TB_Rect r = CharRect(caret);
      if (!(lines > 0 ? next(&bi, &li) : prev(&bi, &li))) break;
      const TB_Line* target = blocks[bi]->lines[li].get();
      int c = CharAt(r.left, (int)(((int64_t)r.top + r.bottom) / 2), target);
      caret = c >= 0 ? c : target->first;
    }
  } else {
    caret = ClampToLine(caret);
  }
  if (!extend || anchor < 0) anchor = caret;
  return caret;
}

// The rectangle to redraw for an edit's answer at index. It always spans the box's full width, and
// is the whole box when the line or block cannot be found.
TB_Rect TB_Text::GetUpdateRect(int code, int index) const {
  TB_Rect r = layoutRect;
  if (code <= TB_CHANGED_LINE) {
    const TB_Line* line = LineOf(index);
    if (!line) return r;
    r.top = line->y;
    r.bottom = TB_ClampInt((int64_t)line->y + LineHeight());
  } else if (code == TB_CHANGED_BLOCK) {
    int bi = BlockIndexOf(index);
    if (bi < 0) return r;
    r.top = blocks[bi]->y;
    r.bottom = TB_ClampInt((int64_t)blocks[bi]->y + blocks[bi]->height);
  }
  return r;
}

TB_Rect TB_Text::GetBounds(bool frame, bool fit) const {
  if ((!frame && !fit) || blocks.empty()) return layoutRect;
  int64_t left = INT64_MAX, right = INT64_MIN, top = INT64_MAX, bottom = INT64_MIN;
  for (const auto& b : blocks) {
    int64_t l, r;
    if (fit) {
      l = b->x;
      // One unit wide at least, so a block without lines still has a width.
      r = (int64_t)b->x + 1;
      for (const auto& line : b->lines) {
        l = std::min<int64_t>(l, line->x);
        r = std::max<int64_t>(r, line->x + line->Width());
      }
    } else {
      l = layoutRect.left;
      r = layoutRect.right;
    }
    left = std::min(left, l);
    right = std::max(right, r);
    top = std::min<int64_t>(top, b->y);
    bottom = std::max<int64_t>(bottom, (int64_t)b->y + b->height);
  }
  // A fifth of the size is added below the last block, as much as the gap between blocks.
  bottom += 2LL * size / 10;
  return {TB_ClampInt(left), TB_ClampInt(top), TB_ClampInt(right), TB_ClampInt(bottom)};
}
