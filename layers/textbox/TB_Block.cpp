/*
 * Breaks a paragraph into lines for a given width and either stores them or just measures the
 * height. Layout walks the characters while adding up their advances; when one overflows the
 * width, it searches backwards for a place that CanBreakBetween allows and starts the next line
 * there. Sums are held in 64 bits and clamped to int when stored in a line or box.
 */
#include "layers/textbox/TB_Block.h"

#include <climits>

namespace {

bool isOneOf(char16_t c, const char* set) {
  for (; *set; ++set)
    if (c == (char16_t)(unsigned char)*set) return true;
  return false;
}

int64_t sumOf(const std::vector<int>& scaled, int from, int to) {
  int64_t sum = 0;
  for (int i = from; i <= to; ++i) sum += scaled[i];
  return sum;
}

// The horizontal offset of a line of width sum in W for right-aligned or centred text.
int64_t alignOffset(uint32_t flags, int W, int64_t sum) {
  // A line wider than W gets a negative offset: W 100 and sum 130 give -30 right-aligned and -15
  // centred.
  if (flags & TBF_RIGHT) return W - sum;
  if (flags & TBF_CENTER) return (W - sum) / 2;
  return 0;
}

}  // namespace

// The first matching test decides, so their order is the rule: a space wins over punctuation, and
// a closing mark is kept off the start of a line before its left neighbour is looked at. Two Latin
// letters fall through to false, two Hangul syllables to true.
bool CanBreakBetween(char16_t p, char16_t n) {
  if (p == u' ' || n == u' ') return true;
  if (isOneOf(n, "\"'),.:;>]}")) return false;
  if (isOneOf(n, "(<[{")) return true;
  if (isOneOf(p, "\"'(<[{")) return false;
  if (isOneOf(p, ")>]}")) return true;
  return p > 0xFF || n > 0xFF;
}

int64_t TB_Line::Width() const {
  int64_t sum = 0;
  for (int w : widths) sum += w;
  return sum;
}

int TB_Block::LineIndexOf(int index) const {
  if (lines.empty()) return -1;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i]->last >= index) return (int)i;
  return (int)lines.size() - 1;
}

int64_t TB_Block::Layout(int W, int X, int Y, int s, uint32_t flags, const std::u16string& text,
                         const std::vector<int>& scaled, bool commit) {
  if (commit) lines.clear();
  int n = (int)text.size();
  if (first < 0 || last >= n || first > last) {
    if (commit) {
      x = X, y = Y, width = W, height = 0;
    }
    return 0;
  }
  auto addLine = [&](int from, int to, int64_t lx, int64_t ly) {
    if (!commit) return;
    auto line = std::make_unique<TB_Line>();
    line->first = from;
    line->last = to;
    line->x = TB_ClampInt(lx);
    line->y = TB_ClampInt(ly);
    if (to >= from) line->widths.assign(scaled.begin() + from, scaled.begin() + to + 1);
    lines.push_back(std::move(line));
  };

  if (flags & TBF_SINGLELINE) {
    int64_t sum = sumOf(scaled, first, last);
    int64_t offset = alignOffset(flags, W, sum);
    addLine(first, last, offset, Y);
    if (commit) {
      x = TB_ClampInt(offset), y = Y, width = TB_ClampInt(sum), height = s;
    }
    return sum;
  }

  // The line pitch is 1.2 em in integer arithmetic: s = 12 gives 12 + 24 / 10 = 14.
  int64_t advance = (int64_t)s + 2LL * s / 10;
  int start = -1;
  int64_t w = 0, t = 0;
  bool firstLine = true;
  for (int i = first; i <= last; ++i) {
    char16_t c = text[i];
    if (c == u'\n' || i == last) {
      if (start < 0) start = i;
      int64_t sum = sumOf(scaled, start, last);
      addLine(start, last, (int64_t)X + alignOffset(flags, W, sum), (int64_t)Y + t);
      break;
    }
    if (start < 0) {
      // Spaces at the head of a wrapped line are dropped, while the first line keeps its indent.
      if (c == u' ' && !firstLine) continue;
      start = i;
      w = scaled[i];
      firstLine = false;
      continue;
    }
    if (w + scaled[i] <= W) {
      w += scaled[i];
      continue;
    }
    int k = -1;
    for (int j = i; j >= start + 1; --j)
      if (CanBreakBetween(text[j - 1], text[j])) {
        k = j;
        break;
      }
    // Without a break place the word is cut before the overflowing character. Since i is beyond
    // start here, the line keeps at least one character and the walk makes progress.
    if (k < 0) k = i;
    int end = k - 1;
    while (end >= start && text[end] == u' ') --end;
    if (commit) {
      int64_t sum = end >= start ? sumOf(scaled, start, end) : 0;
      int64_t offset = 0;
      if (flags & (TBF_RIGHT | TBF_CENTER)) {
        offset = alignOffset(flags, W, sum);
        addLine(start, end, (int64_t)X + offset, (int64_t)Y + t);
      } else {
        addLine(start, end, X, (int64_t)Y + t);
        int64_t freeWidth = W - sum;
        TB_Line& line = *lines.back();
        if ((flags & TBF_JUSTIFY) && freeWidth > 0) {
          std::vector<int> spaces;
          for (int j = start; j <= end; ++j)
            if (text[j] == u' ') spaces.push_back(j - start);
          if (!spaces.empty()) {
            // The remainder goes to the leftmost spaces: 10 free pixels over 3 spaces widen them
            // by 4, 3 and 3.
            int64_t each = freeWidth / (int64_t)spaces.size(), extra = freeWidth % (int64_t)spaces.size();
            for (size_t j = 0; j < spaces.size(); ++j)
              line.widths[spaces[j]] =
                  TB_ClampInt(line.widths[spaces[j]] + each + ((int64_t)j < extra ? 1 : 0));
          }
        }
      }
    }
    t += advance;
    if (text[k] == u' ') {
      start = -1;
      i = k;  // the walk resumes after k
    } else {
      // The walk goes back to k, so the characters after it are added up again for the new line.
      start = k;
      w = scaled[k];
      i = k;
    }
  }
  if (commit) {
    x = X, y = Y, width = W, height = TB_ClampInt(t + s);
  }
  // The last line adds its em size without the gap: three lines at s = 10 give 2 * 12 + 10 = 34.
  return t + s;
}
