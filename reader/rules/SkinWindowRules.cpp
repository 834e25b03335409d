/*
 * Works out where skinned window parts go and which picture or state they show; it returns numbers
 * and names and draws nothing. BackgroundCopies turns a style and the sizes into an ordered list
 * of copies, using EffectiveSplit to find the lines that may be stretched and Add to drop empty
 * pieces. ImageButtonHit and ImageButtonDrawnRect apply the same offset and clip rule, so a change
 * to one needs the same change in the other, or buttons would react where they are not drawn. The
 * sums for anchors and buttons are made in 64 bits so that extreme values cannot overflow.
 */
#include "reader/rules/SkinWindowRules.h"

#include <algorithm>
#include <cstdio>

namespace kv::reader {

namespace {

// The sizing codes of the system's hit tests.
enum {
  // These equal the Windows values HTLEFT to HTBOTTOMRIGHT and are returned directly by
  // ResizeBorderHitCode, so they cannot be renumbered.
  kHtLeft = 10,
  kHtRight = 11,
  kHtTop = 12,
  kHtTopLeft = 13,
  kHtTopRight = 14,
  kHtBottom = 15,
  kHtBottomLeft = 16,
  kHtBottomRight = 17,
};

void Add(std::vector<BackgroundCopy>& out, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh,
         bool tile = false) {
  // Lets BackgroundCopies compute pieces without guarding each one: a split at 0, for example,
  // makes a left piece of width 0 that simply vanishes here.
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  out.push_back({dx, dy, dw, dh, sx, sy, sw, sh, tile});
}

int Clamp(int64_t v, int lo, int hi) { return int(std::clamp<int64_t>(v, lo, hi)); }

}  // namespace

int EffectiveSplit(int split, int size) {
  if (size <= 0) return 0;
  // A negative split counts back from the far end: for size 100, -1 gives 98 and -10 gives 89. A
  // split of 99 is pulled back to 98 so that two lines remain.
  const int64_t s = split < 0 ? int64_t(size) + split - 1 : split;
  // Two lines from the split are stretched: both (or the one a 1-pixel picture has) must exist.
  return Clamp(s, 0, std::max(0, size - 2));
}

std::vector<BackgroundCopy> BackgroundCopies(int style, int width, int height, int pictureWidth,
                                             int pictureHeight, int splitX, int splitY, int cropMode) {
  std::vector<BackgroundCopy> out;
  const int W = width, H = height, BW = pictureWidth, BH = pictureHeight;
  if (W <= 0 || H <= 0 || BW <= 0 || BH <= 0) return out;
  switch (style) {
    case 0:
    case 4: {
      if (W > BW || H > BH) {
        if (W > BW) {
          // The picture is opened at the split and the gap filled by stretching up to two columns.
          // With W = 300, BW = 100 and a split of 40, columns 0-39 stay at 0, columns 40-41 fill
          // 200 pixels from 40, and columns 40-99 go to 240.
          const int sx = EffectiveSplit(splitX, BW);
          const int pair = std::min(2, BW - sx);
          Add(out, 0, 0, sx, BH, 0, 0, sx, BH);
          Add(out, sx, 0, W - BW, BH, sx, 0, pair, BH);
          Add(out, W + sx - BW, 0, BW - sx, BH, sx, 0, BW - sx, BH);
        }
        if (H > BH) {
          // The same scheme for rows. When both sides are larger these copies follow the column
          // copies in the list, and they span the picture's width, not the client's.
          const int sy = EffectiveSplit(splitY, BH);
          const int pair = std::min(2, BH - sy);
          Add(out, 0, 0, BW, sy, 0, 0, BW, sy);
          Add(out, 0, sy, BW, H - BH, 0, sy, BW, pair);
          Add(out, 0, H + sy - BH, BW, BH - sy, 0, sy, BW, BH - sy);
        }
      } else if (cropMode == 2 && splitX >= 0) {
        // The two ends of a wide picture: its first split-x columns, then its last ones.
        const int left = std::min(splitX, W);
        Add(out, 0, 0, left, BH, 0, 0, left, BH);
        // With W = 200, BW = 500 and a split of 50, the first 50 columns are followed by the last
        // 150, taken from column 350. A split of W or more leaves nothing for this copy.
        Add(out, left, 0, W - left, BH, BW - (W - left), 0, W - left, BH);
      } else {
        Add(out, 0, 0, BW, BH, 0, 0, BW, BH);
      }
      break;
    }
    case 1:
      // One entry names the whole client and the whole picture; the tile flag tells the caller to
      // repeat it instead of stretching.
      Add(out, 0, 0, W, H, 0, 0, BW, BH, true);
      break;
    case 2: {
      // A larger picture shows its centre part, cut at the client's edges.
      const int dx = W >= BW ? (W - BW) / 2 : 0, sx = W >= BW ? 0 : (BW - W) / 2;
      // Per axis, one of the two offsets is 0: height 100 with a picture of 40 gives dy = 30, and
      // the reverse gives sy = 30.
      const int dy = H >= BH ? (H - BH) / 2 : 0, sy = H >= BH ? 0 : (BH - H) / 2;
      const int w = std::min(W, BW), h = std::min(H, BH);
      Add(out, dx, dy, w, h, sx, sy, w, h);
      break;
    }
    case 3:
      Add(out, 0, 0, W, H, 0, 0, BW, BH);
      break;
    case 5:
      if (W < BW) {
        // The height kept in proportion (below the picture's, since the width is); the client's
        // edge cuts what lies lower.
        Add(out, 0, 0, W, int(int64_t(W) * BH / BW), 0, 0, BW, BH);
      } else {
        // The space on both sides is filled from the picture's first two columns. At equal widths
        // pad is 0 and only the middle copy remains.
        const int pad = (W - BW) / 2;
        const int pair = std::min(2, BW);
        Add(out, 0, 0, pad, BH, 0, 0, pair, BH);
        Add(out, pad, 0, BW, BH, 0, 0, BW, BH);
        Add(out, pad + BW, 0, pad, BH, 0, 0, pair, BH);
      }
      break;
    default:
      break;
  }
  return out;
}

int ResizeBorderHitCode(int width, int height, int x, int y) {
  // The border is 4 pixels wide, and 64 bits keep the subtraction from overflowing. In a 200 x 100
  // window (2,50) is the left edge, (2,2) the top left corner and (198,98) the bottom right one.
  const int64_t left = 4, top = 4, right = int64_t(width) - 4, bottom = int64_t(height) - 4;
  if (x >= left && x < right && y >= top && y < bottom) return 0;
  // Left is tested before right and top before bottom, which settles the answer in a window too
  // small for separate borders.
  if (x < left) return y < top ? kHtTopLeft : y >= bottom ? kHtBottomLeft : kHtLeft;
  if (x >= right) return y < top ? kHtTopRight : y >= bottom ? kHtBottomRight : kHtRight;
  return y < top ? kHtTop : kHtBottom;
}

int ProgressPercent(int64_t done, int64_t total) {
  if (total <= 0) return 0;
  const float share = float(done) / float(total) * 100.0f;
  if (!(share > 0.0f)) return 0;  // also a NaN
  // Caught before the conversion, because turning a float beyond the int range into an int is
  // undefined. Below it the fraction is cut: 999 of 1000 gives 99.
  if (share >= 100.0f) return 100;
  return int(share);
}

int ProgressFilledWidth(int width, int percent) {
  // One percent still counts as empty, so the bar starts at 2.
  if (width <= 0 || percent <= 1) return 0;
  return int(int64_t(width) * std::min(percent, 100) / 100);
}

// Clamping first keeps the result within 0-255; 50 percent gives 127.
int SkinTransparencyAlpha(int percent) { return std::clamp(percent, 0, 100) * 255 / 100; }

int AnchoredStart(int mode, int start, int end, int size, int current) {
  switch (mode) {
    case 1:
      return start;
    case 2:
      // Centres within the span: 10 to 110 with size 40 gives 40. A size larger than the span
      // starts before it, so size 140 gives -10.
      return Clamp(int64_t(start) + (int64_t(end) - start - size) / 2, INT32_MIN, INT32_MAX);
    case 3:
      return Clamp(int64_t(end) - size, INT32_MIN, INT32_MAX);
    default:
      return current;
  }
}

int HoverPictureIndex(int forcedState, bool selected, bool disabled, bool hover, int stateCount) {
  // The order is the priority: a forced state beats selected, which beats disabled, which beats
  // hover.
  const int index = forcedState >= 0 ? forcedState : selected ? 2 : disabled ? 3 : hover ? 1 : 0;
  // A strip with fewer pictures falls back to its last one: disabled with three states shows index
  // 2. Without states the index is 0.
  return std::clamp(index, 0, std::max(0, stateCount - 1));
}

int HoverStateWidth(int stripWidth, int stateCount) {
  // Columns left over by the division belong to no state: 100 pixels for 3 states gives 33 each.
  return stateCount > 0 && stripWidth > 0 ? stripWidth / stateCount : 0;
}

// A frame outside the range restarts at 0, just as the last one does.
int NextLoadingFrame(int frame) { return frame >= 0 && frame < kLoadingFrames - 1 ? frame + 1 : 0; }

std::wstring LoadingPictureName(int mode, int frame) {
  wchar_t name[48];
  // Frames count from 0 but the file names from 1, so mode 1 with frame 0 gives
  // "loading\initloading1.png".
  std::swprintf(name, 48, mode == 1 ? L"loading\\initloading%d.png" : L"loading\\loading%d.png",
                std::clamp(frame, 0, kLoadingFrames - 1) + 1);
  return name;
}

std::optional<SkinRect> ClipButtonRect(const SkinRect& rect, int pictureWidth, int pictureHeight) {
  SkinRect r{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, pictureWidth),
             std::min(rect.bottom, pictureHeight)};
  // Right and bottom are exclusive, so equal edges mean an empty rectangle. A button wholly
  // outside the picture ends up with crossed edges and is dropped here too.
  if (r.left >= r.right || r.top >= r.bottom) return std::nullopt;
  return r;
}

bool ImageButtonHit(const SkinRect& rect, int dx, int dy, int clipMode, int clipX, int x, int y) {
  // The clip concerns only buttons whose unmoved left edge lies right of clipX; the part moved
  // past that line does not react.
  if (clipMode == 2 && clipX < rect.left && x < clipX) return false;
  // Moving the point back by the offset gives the same answer as moving the rectangle.
  const int64_t px = int64_t(x) - dx, py = int64_t(y) - dy;
  return px >= rect.left && px < rect.right && py >= rect.top && py < rect.bottom;
}

std::optional<SkinRect> ImageButtonDrawnRect(const SkinRect& rect, int dx, int dy, int clipMode, int clipX) {
  SkinRect moved{Clamp(int64_t(rect.left) + dx, INT32_MIN, INT32_MAX),
                 Clamp(int64_t(rect.top) + dy, INT32_MIN, INT32_MAX),
                 Clamp(int64_t(rect.right) + dx, INT32_MIN, INT32_MAX),
                 Clamp(int64_t(rect.bottom) + dy, INT32_MIN, INT32_MAX)};
  // For a button from 100 to 150 with clipX = 60, an offset of -60 moves it to 40-90 and leaves
  // 60-90 to draw. An offset of -100 puts it at 0-50, wholly beyond the line, and nothing is
  // drawn.
  if (clipMode == 2 && clipX < rect.left && moved.left < clipX) {
    if (clipX >= moved.right) return std::nullopt;
    moved.left = clipX;
  }
  return moved;
}

}  // namespace kv::reader
