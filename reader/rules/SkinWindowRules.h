// The arithmetic of the skinned windows, free of windows: how a background picture is laid over
// a client area in each style, which sizing code a press on the resize border gives, the
// progress bar's percentage and filled width, anchoring a window against another, the picture a
// hover button shows, the loading window's frames, and where image-command buttons draw and
// react. Sizes and rectangles may come from a skin file: every copy stays inside its picture and
// no figure overflows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reader/rules/SkinValueParsers.h"

namespace kv::reader {

// One copy of a background: the source rectangle of the picture (x, y, width, height) to the
// target rectangle of the client area, stretched when the sizes differ. With tile set the
// source is repeated from the target's top-left corner over the whole target, cut at its edges.
struct BackgroundCopy {
  int dx = 0, dy = 0, dw = 0, dh = 0;
  int sx = 0, sy = 0, sw = 0, sh = 0;
  bool tile = false;
};

// A split value as the style-0 stretch uses it: a negative v counts from the far edge
// (size + v - 1); the result keeps the stretched pair of lines inside the picture.
int EffectiveSplit(int split, int size);

// Style 0 normal (natural size, stretched at the split lines when the window is larger), 1 tiled,
// 2 centred (a larger picture shows its centre, cut at the client's edges), 3 stretched, 4 as 0,
// 5 fitted to the width (narrower: scaled keeping proportions; wider: centred between bands
// stretched from its two leftmost columns). width, height: the client; pictureWidth,
// pictureHeight: the picture's. Copies with an empty side are left out; an unknown style or an
// empty picture gives none.
std::vector<BackgroundCopy> BackgroundCopies(int style, int width, int height, int pictureWidth,
                                             int pictureHeight, int splitX, int splitY, int cropMode);

// The sizing code (the system's HT* values) of a press at (x, y) in a client area of that size
// whose outer 4 pixels resize the window; 0 when the point lies inside that border.
int ResizeBorderHitCode(int width, int height, int x, int y);

// done of total as a percentage: 0 when total is not positive, else done / total x 100 in single
// precision, truncated and kept within 0 to 100.
int ProgressPercent(int64_t done, int64_t total);
// The filled part of a bar of that width at the percentage: none at 0 and 1 (the bar shows its
// empty picture), else width x percentage / 100, the percentage kept within 0 to 100.
int ProgressFilledWidth(int width, int percent);
// A skin's "Transparency" percentage as a window alpha: kept within 0 to 100, then x 255 / 100.
int SkinTransparencyAlpha(int percent);

// Where a span of size goes against [start, end) in an anchoring mode: 1 at the start, 2
// centred, 3 flush with the end; any other mode keeps current.
int AnchoredStart(int mode, int start, int end, int size, int current);

// The picture of a hover button's strip: forcedState when 0 or more, else 2 pressed, 3 disabled,
// 1 hovered, 0 normal; kept below stateCount (the last picture) so a copy stays in the strip.
int HoverPictureIndex(int forcedState, bool selected, bool disabled, bool hover, int stateCount);
// The width of one picture of a strip: the strip's width divided by the count (0 without one).
int HoverStateWidth(int stripWidth, int stateCount);

// The loading window: the frame drawn after frame (0 to 6, then 0 again), and the picture file
// of a frame under the resources folder (mode 1: the start-up pictures).
constexpr int kLoadingFrames = 7;
int NextLoadingFrame(int frame);
std::wstring LoadingPictureName(int mode, int frame);

// An image-command button's rectangle from a skin file, cut to the map's pictures (0, 0,
// pictureWidth, pictureHeight); nothing when nothing of it is left.
std::optional<SkinRect> ClipButtonRect(const SkinRect& rect, int pictureWidth, int pictureHeight);

// Clip mode 2 hides and deadens what lies left of clip x. A button whose rectangle, moved by
// the offsets, is hit at (x, y); a clip x left of the unmoved left edge with x left of it is a
// miss. (The unmoved edge is compared, as the skins' bars were laid out for.)
bool ImageButtonHit(const SkinRect& rect, int dx, int dy, int clipMode, int clipX, int x, int y);
// The part of the moved rectangle that is drawn: all of it, the part right of clip x, or
// nothing when clip x lies at or right of its right edge.
std::optional<SkinRect> ImageButtonDrawnRect(const SkinRect& rect, int dx, int dy, int clipMode, int clipX);

}  // namespace kv::reader
