// The popup's opening animation and drop shadow over 32-bit pixel buffers, without windows:
// which kind runs, how the step advances on each 30 ms tick, how each kind composes a frame
// from the screen copy and the final image, and how a shadow darkens the pixels right of and
// below a rectangle. Pixels are 0x00RRGGBB (a DIB section's BGRA bytes read as one word).
#pragma once

#include "toolkit/foundation/rules/ToolkitGeometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv::toolkit {

enum AnimationKind {
  kAnimExpand = -2,
  kAnimAtOnce = -1,
  kAnimNone = 0,
  kAnimRandom = 1,
  kAnimRoll = 2,
  kAnimSlide = 3,
  kAnimFade = 4,
  kAnimRollStretch = 5,
  kAnimSlideStretch = 6,
  kAnimNoise = 7,
  kAnimBoxes = 8,
  kAnimCircles = 9,
  kAnimHoles = 10,
};

constexpr int kAnimationTickMs = 30;

// The kind that runs: unknown kinds become none, random picks random mod 11 (0 and 1 become
// fade), and displays of 8 bits per pixel or less animate only the two special kinds.
int ResolveAnimationKind(int kind, int bitsPerPixel, uint32_t random);

// One tick: ticksElapsed is the time since the last tick in 30 ms ticks, rounded. Answers
// whether the animation is done; step and previous step advance for the stepping kinds.
bool AdvanceAnimation(int kind, int& step, int& previousStep, int ticksElapsed);

// Milliseconds since the last tick in whole ticks, rounded to nearest.
int TicksSince(int64_t elapsedMs);

// A pixel buffer of width x height words, rows top to bottom.
struct PixelView {
  uint32_t* pixels = nullptr;
  int width = 0, height = 0;
  uint32_t& at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
struct ConstPixelView {
  const uint32_t* pixels = nullptr;
  int width = 0, height = 0;
  uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Kinds 4, 8, 9 and 10 compose every pixel of out from screen and final at step s.
void ComposeFrame(int kind, int step, ConstPixelView screen, ConstPixelView final, PixelView out);
// Kind 7: with d = step - previous (nothing when 0), each pixel independently takes the
// final pixel when d / 2 + 1 < random mod d; the rest keeps what out showed. next() gives
// the random numbers.
void ComposeNoise(int step, int previousStep, ConstPixelView final, PixelView out, uint32_t (*next)(void*),
                  void* ctx);

// Where the moving kinds draw the final image at step s, in the window: roll and slide
// move it (from the right or from below for a popup joined on its left side or above its
// exclude area), the stretch kinds scale it into a part of the window.
struct FramePlacement {
  IntRect dest;  // where the final image goes
  bool stretch = false;
};
FramePlacement MovingFramePlacement(int kind, int step, int width, int height, int combinedSide);

// The expand effect: each displayed item's slice of the final image and where it is drawn;
// items that were hidden before the expansion are s % of their height high. Anchored at the
// bottom when the popup is joined above its exclude area. Without items the whole image
// is stretched to s % of its height.
struct ExpandSlice {
  IntRect source, dest;
};
std::vector<ExpandSlice> ExpandEffectSlices(const std::vector<IntRect>& itemRects,
                                            const std::vector<bool>& wasHidden, int step, int width,
                                            int height, bool anchoredAtBottom);

// The shadow of rect (in the buffer) of the given size: right of it down to its bottom plus
// size, and below it from its left to its right plus size. Each pixel's brightness rises
// linearly from low % next to the rectangle to high % at the outer edge; the strips' inner
// ends and the outer corner are rounded (brightness by distance from the corner point,
// pixels farther than size untouched). With tint, each channel is raised by
// (100 - brightness) x the tint colour's channel / 255, capped at 100. Pixels inside skip
// (the other rectangle of a combined shape) are left alone. Pixels outside the buffer are
// never touched.
void PaintShadowPixels(PixelView buf, const IntRect& rect, int size, int low, int high, bool tint,
                       uint32_t tintColor, const IntRect* skip);

// The brightness (percent) of a shadow pixel; 100 when it lies outside the shadow.
int ShadowBrightness(const IntRect& rect, int size, int low, int high, int x, int y);

// The 8 x 8 pattern of low-colour shadows: rows 0x55, 0xFF, 0xAA, 0xFF, ...; a 0 bit blackens.
bool ShadowPatternKeeps(int x, int y);
// The low-colour shadow: strips min(size, 4) wide, the right one from the rectangle's top plus
// that width, the bottom one from its left plus that width, combined with the pattern.
void PaintLowColorShadowPixels(PixelView buf, const IntRect& rect, int size);

}  // namespace kv::toolkit
