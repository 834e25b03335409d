// One paragraph of a text box and its laid-out lines, with the line-breaking rule.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Layout flags of a text box.
enum : uint32_t {
  TBF_CENTER = 0x1,
  TBF_RIGHT = 0x2,
  TBF_VCENTER = 0x4,
  TBF_BOTTOM = 0x8,
  TBF_SINGLELINE = 0x20,
  TBF_FIT = 0x400,
  TBF_JUSTIFY = 0x1000000,
  TBF_FIT_WIDTH_ONLY = 0x8000000,
};

struct TB_Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const TB_Rect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

// A 64-bit sum or product brought back into int, saturated.
inline int TB_ClampInt(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int)v; }

// Whether a line may break between the characters p and n.
bool CanBreakBetween(char16_t p, char16_t n);

// One laid-out line: the characters first..last (inclusive; last < first for an empty line),
// its left end and top, and its own copy of the advances (widened when justified).
class TB_Line {
public:
  virtual ~TB_Line() = default;
  std::vector<int> widths;
  int first = 0;
  int last = -1;
  int x = 0;
  int y = 0;

  bool IsEmpty() const { return last < first; }
  // The sum of the line's advances, as a 64-bit value for hostile sizes.
  int64_t Width() const;
};

class TB_Block {
public:
  virtual ~TB_Block() = default;
  int first = 0;
  int last = 0;
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<std::unique_ptr<TB_Line>> lines;

  // Lays the paragraph out in width W from (X, Y) at em size s. scaled holds the advance of
  // every character of the text at that size. Answers the height (single line: the text
  // width); with commit the lines and the box are stored, otherwise only measured.
  int64_t Layout(int W, int X, int Y, int s, uint32_t flags, const std::u16string& text,
                 const std::vector<int>& scaled, bool commit);
  // The first line whose last >= index, else the last line; -1 without lines.
  int LineIndexOf(int index) const;
};
