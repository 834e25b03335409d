/*
 * Records where a child's edges lie relative to percentage points of the client area, and later
 * places the child from that record for another client size. It also converts a window placement
 * to a line of six numbers and back. Sums are formed in 64 bits and clamped to int, so extreme
 * coordinates saturate instead of wrapping.
 */
#include "toolkit/foundation/rules/WindowAnchorRules.h"

#include <cstdint>
#include <cwchar>

#include "toolkit/foundation/rules/ToolkitColors.h"

namespace kv::toolkit {
namespace {

// percent x size / 100 truncated toward zero, in 64 bits so that no input overflows; the
// result is cut to 32 bits like the window layer's int fields.
int PercentOf(int percent, int size) {
  const int64_t v = int64_t(percent) * size / 100;
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int(v);
}

int Clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int(v); }

}  // namespace

std::optional<AnchorRecord> MakeAnchorRecord(const IntRect& child, int clientWidth, int clientHeight, int tlx,
                                             int tly, int brx, int bry) {
  // Both must be -1 to mean no anchor; a single -1 counts as a percentage.
  if (tlx == -1 && tly == -1) return std::nullopt;
  if (brx == -1 && bry == -1) {
    brx = tlx;
    bry = tly;
  }
  AnchorRecord r;
  r.tlx = tlx;
  r.tly = tly;
  // With left 80, width 205 and 33 percent the point is 67 (67.65 truncated) and the offset 13;
  // MakeAnchoredRect rounds the same point to 68 and returns 81.
  r.tlOffsetX = Clamp32(int64_t(child.left) - PercentOf(tlx, clientWidth));
  r.tlOffsetY = Clamp32(int64_t(child.top) - PercentOf(tly, clientHeight));
  r.brx = brx;
  r.bry = bry;
  r.brOffsetX = Clamp32(int64_t(child.right) - PercentOf(brx, clientWidth));
  r.brOffsetY = Clamp32(int64_t(child.bottom) - PercentOf(bry, clientHeight));
  return r;
}

IntRect MakeAnchoredRect(const AnchorRecord& r, int cx, int cy) {
  IntRect out;
  out.left = Clamp32(int64_t(MulDivRound(cx, r.tlx, 100)) + r.tlOffsetX);
  out.top = Clamp32(int64_t(MulDivRound(cy, r.tly, 100)) + r.tlOffsetY);
  out.right = Clamp32(int64_t(MulDivRound(cx, r.brx, 100)) + r.brOffsetX);
  out.bottom = Clamp32(int64_t(MulDivRound(cy, r.bry, 100)) + r.brOffsetY);
  return out;
}

std::wstring FormatPlacementText(const WindowPlacementText& p) {
  // Six numbers of at most 11 characters, five commas and the terminator need 72 places.
  wchar_t buf[96];
  std::swprintf(buf, sizeof buf / sizeof buf[0], L"%d,%d,%d,%d,%d,%d", p.normal.left, p.normal.top,
                p.normal.right, p.normal.bottom, p.showCommand, p.flags);
  return buf;
}

std::optional<WindowPlacementText> ParsePlacementText(std::wstring_view text) {
  if (text.size() > kMaxPlacementText) return std::nullopt;
  int values[6] = {};
  size_t i = 0;
  for (int n = 0; n < 6; ++n) {
    if (n > 0) {
      if (i >= text.size() || text[i] != L',') return std::nullopt;
      ++i;
    }
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    const size_t digits = i;
    int64_t v = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
      v = v * 10 + (text[i] - L'0');
      // Checked after every digit, so v cannot overflow however long the number is. 2147483648
      // passes here because it is valid after a minus sign; without one the range check below
      // refuses it.
      if (v > int64_t(INT32_MAX) + 1) return std::nullopt;
    }
    // An empty field or a lone sign has no digits.
    if (i == digits) return std::nullopt;
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return std::nullopt;
    values[n] = int(v);
  }
  // Text after the sixth number is not looked at, so "1,2,3,4,5,6 x" still gives a placement.
  WindowPlacementText p;
  p.normal = {values[0], values[1], values[2], values[3]};
  p.showCommand = values[4];
  p.flags = values[5];
  return p;
}

}  // namespace kv::toolkit
