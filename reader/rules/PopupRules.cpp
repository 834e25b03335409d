/*
 * Works out the layout and behaviour of popup windows and their controls: title bar, frame,
 * message boxes, bitmap buttons, colour picker, tree lines and drawing buffer. PopupTitleHitPart
 * tests points against the rectangles of PopupTitleBar, and PopupNcHitResult takes such a part
 * number to choose the hit-test answer. For pictures, MarkOpaque turns a row into one bit per
 * pixel and ReadRuns turns the bits into spans; OpaqueRuns keeps one rectangle per span and row,
 * OpaqueBands merges equal rows while scanning, and JoinEqualRows merges a finished list. The free
 * functions keep no state between calls except the remembered processor test, while RecentColors
 * holds its own list.
 */
#include "reader/rules/PopupRules.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// Set to 0 or 1 so that plain #if tests work. 1 means the AVX2 code is compiled in through a
// target attribute, even if the rest of the build does not assume AVX2; HasAvx2 decides at run
// time whether it is used.
#define KV_POPUP_AVX2 1
#include <immintrin.h>
#else
#define KV_POPUP_AVX2 0
#endif

#include "reader/rules/SkinPictureCheck.h"

namespace kv::reader {

namespace {

SkinRect PopupRect(int left, int top, int right, int bottom) {
  SkinRect r;
  r.left = left;
  r.top = top;
  r.right = right;
  r.bottom = bottom;
  return r;
}

int PopupClamp(int64_t v, int lo, int hi) { return int(std::clamp<int64_t>(v, lo, hi)); }

bool IsTrimBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

}  // namespace

// ---- The popup's title bar ----------------------------------------------------------------

PopupTitleLayout PopupTitleBar(int windowWidth, int buttonFlags, int iconIndex) {
  PopupTitleLayout l;
  const int w = std::max(0, windowWidth);
  const int top = (kPopupTitleHeight - kPopupCell) / 2;
  // One pixel taller than the title height, so that it ends where the body rectangle of
  // PopupFrameRects begins.
  l.title = PopupRect(0, 0, w, kPopupTitleHeight + 1);
  // The text's right edge moves left as buttons are placed, so the buttons must be laid out from
  // right to left before the text rectangle is made.
  int textRight = w - 10;
  if (buttonFlags & kPopupCloseFlag) {
    l.close = PopupRect(w - kPopupCell - 10, top, w - 10, top + kPopupCell);
    textRight = l.close.left - 4;
    // The help button is placed relative to the close button, so the help flag has no effect
    // without the close flag.
    if (buttonFlags & kPopupHelpFlag) {
      // One cell plus a gap of 8 pixels between the two buttons.
      const int shift = kPopupCell + 8;
      l.help = PopupRect(l.close.left - shift, top, l.close.right - shift, top + kPopupCell);
      textRight = l.help.left - 4;
    }
  }
  const bool icon = iconIndex != kPopupNoIcon;
  if (icon) l.icon = PopupRect(8, top, 8 + kPopupCell, top + kPopupCell);
  const int textLeft = icon ? l.icon.right + 6 : 20;
  // In a window too narrow for any text the right edge is held at the left one, giving an empty
  // rectangle instead of an inverted one: width 20 without icon or buttons gives 20 to 20.
  l.text = PopupRect(textLeft, 8, std::max(textLeft, textRight), 8 + 30);
  return l;
}

bool RectHas(const SkinRect& r, int x, int y) {
  // The right and bottom edges are outside, so neighbouring rectangles share no point and an empty
  // one contains none.
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

int PopupTitleHitPart(const PopupTitleLayout& layout, bool draggable, int x, int y) {
  // The buttons lie over the title rectangle, so they are tested before it; otherwise a click on
  // them would count as the title.
  if (RectHas(layout.close, x, y)) return kPopupPartClose;
  if (RectHas(layout.help, x, y)) return kPopupPartHelp;
  if (RectHas(layout.title, x, y)) return draggable ? kPopupPartTitle : kPopupPartNone;
  return kPopupPartNone;
}

void PopupClientToTitle(int& x, int& y, int dialogFrame, int border) {
  // Changes the caller's variables in place: client point (0, 0) becomes (dialogFrame, border +
  // kPopupTitleHeight), since the client area starts below the title.
  x += dialogFrame;
  y += border + kPopupTitleHeight;
}

int PopupNcHitResult(int part, bool resizable, bool hasCapture, int hotPart, int defaultResult) {
  // This rule goes first, so a fixed-size popup answers 0 off its parts even while the mouse is
  // captured. The part number itself is returned just when a capture is on and the mouse has moved
  // to a part other than the hot one.
  if (!resizable && part == kPopupPartNone) return 0;
  if (hasCapture && part != hotPart) return part;
  return defaultResult;
}

int PopupButtonImage(int buttonPart, int hotPart, int pressedPart) {
  return hotPart == buttonPart || pressedPart == buttonPart ? 1 : 0;
}

std::vector<SkinRect> PopupFrameRects(int width, int height, bool resizable, int frameSize) {
  std::vector<SkinRect> out;
  out.push_back(PopupRect(0, 0, width, height));
  // The body below the title, one pixel inside the outer edge on the other three sides.
  SkinRect inner = PopupRect(1, kPopupTitleHeight + 1, width - 1, height - 1);
  out.push_back(inner);
  if (resizable && frameSize > 2) {
    // A system frame is a few pixels; anything larger is no frame to paint over.
    const int extra = std::min(frameSize - 2, 64);
    // Each pass goes one pixel further in than the rectangle before. A frame size of 8 adds 6
    // rectangles, 8 in all; the loop ends early, before an empty one is added, when the window is
    // too small.
    for (int i = 0; i < extra; ++i) {
      inner = PopupRect(inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1);
      if (inner.right <= inner.left || inner.bottom <= inner.top) break;
      out.push_back(inner);
    }
  }
  return out;
}

int PopupExtraTop(int captionHeight, int borderHeight) {
  // How much taller the popup's own title is than the system caption and border; negative when it
  // is lower.
  return kPopupTitleHeight - captionHeight - borderHeight;
}

PopupSize PopupInitialSize(int width, int height, int extraTop, int dpi, bool scaling) {
  PopupSize s;
  // A dpi that is zero or negative takes the unscaled branch, which also keeps the divisor below
  // positive.
  if (scaling && dpi > 0 && dpi != 96) {
    // At 144 dpi f is 1.5, so a width of 300 becomes 200.
    const double f = dpi / 96.0;
    s.width = PopupClamp(int64_t(width / f), 0, 1 << 20);
    s.height = PopupClamp(
        int64_t(extraTop) + kPopupTitleHeight + int64_t((int64_t(height) + extraTop - kPopupTitleHeight) / f),
        0, 1 << 20);
  } else {
    s.width = PopupClamp(width, 0, 1 << 20);
    s.height = PopupClamp(int64_t(height) + extraTop, 0, 1 << 20);
  }
  return s;
}

// ---- The message box and the open-or-save question ---------------------------------------

int CommonMessageOkResult(int type) { return type == 4 ? kIdYes : kIdOk; }
int CommonMessageCancelResult(int type) { return type == 4 ? kIdNo : kIdCancel; }

CommonMessagePictures CommonMessageButtonPictures(int type, const std::wstring& resourcesFolder,
                                                  const std::wstring& okNormal, const std::wstring& okPressed,
                                                  const std::wstring& cancelNormal,
                                                  const std::wstring& cancelPressed, int buttonWidth) {
  CommonMessagePictures p;
  auto pick = [&](const std::wstring& custom, const wchar_t* name) {
    // The name is appended as it is, so resourcesFolder must end with its separator.
    return custom.empty() ? resourcesFolder + name : custom;
  };
  if (type == 0 || type == 1) {
    p.skinned = true;
    p.okNormal = pick(okNormal, L"btn_popup_ok_nor.png");
    p.okPressed = pick(okPressed, L"btn_popup_ok_pre.png");
    p.cancelNormal = pick(cancelNormal, L"btn_popup_cancel_nor.png");
    p.cancelPressed = pick(cancelPressed, L"btn_popup_cancel_pre.png");
    p.width = buttonWidth;
  } else if (type == 4) {
    // The yes/no question ignores the custom pictures and buttonWidth: it uses its own files and a
    // width of 82. Types other than 0, 1 and 4 leave the result at its defaults.
    p.skinned = true;
    p.okNormal = resourcesFolder + L"btn_popup_yes_nor.png";
    p.okPressed = resourcesFolder + L"btn_popup_yes_pre.png";
    p.cancelNormal = resourcesFolder + L"btn_popup_no_nor.png";
    p.cancelPressed = resourcesFolder + L"btn_popup_no_pre.png";
    p.width = 82;
  }
  return p;
}

CommonMessageLayout CommonMessageBoxLayout(int type, int width, int height, int okWidth, int okHeight,
                                           int textLeft, int textTop, int textOffset) {
  CommonMessageLayout l;
  l.buttonsTop = height - okHeight - 16;
  if (type == 0) {
    l.moveButtons = true;
    l.cancelShown = false;
    l.okX = width / 2 - okWidth / 2;
  } else if (type == 1 || type == 4) {
    l.moveButtons = true;
    // The pair stands 4 pixels either side of the middle. With width 400 and okWidth 82, OK runs
    // from 114 to 196 and the other button starts at 204.
    l.okX = width / 2 - okWidth - 4;
    l.cancelX = width / 2 + 4;
  }
  const int top = textTop - textOffset;
  // textOffset moves the top up and adds the same amount to the height, so the bottom stays at
  // height - okHeight - 18, 2 pixels above the buttons. The max calls stop a small box from giving
  // an inverted rectangle.
  l.text = PopupRect(textLeft, top, textLeft + std::max(0, width - 2 * textLeft),
                     top + std::max(0, height - okHeight - textTop + textOffset - 18));
  return l;
}

int ZipOpenButtonX(int clientWidth) { return clientWidth / 2 - 87; }
int ZipSaveButtonX(int clientWidth) { return clientWidth / 2 + 5; }

// ---- Bitmap buttons ------------------------------------------------------------------------

namespace {

// The picture holds 0x00RRGGBB, the colour 0x00BBGGRR.
uint32_t PixelKey(uint32_t colorRef) {
  // Swaps red and blue and clears the top byte: 0x000000FF becomes 0x00FF0000. The clear top byte
  // matters because MarkOpaque compares the key with pixels whose alpha is masked off.
  return ((colorRef & 0xFF) << 16) | (colorRef & 0xFF00) | ((colorRef >> 16) & 0xFF);
}

#if defined(__SSE2__)
// The key bits of 16 pixels (set where the pixel is the key), compared without their alpha byte
// (shifted out against the key shifted alike), the 16 answers packed into one mask.
inline uint64_t KeyBits16(const uint32_t* p, __m128i shiftedKey) {
  const __m128i* q = reinterpret_cast<const __m128i*>(p);
  const __m128i a = _mm_cmpeq_epi32(_mm_slli_epi32(_mm_loadu_si128(q), 8), shiftedKey);
  const __m128i b = _mm_cmpeq_epi32(_mm_slli_epi32(_mm_loadu_si128(q + 1), 8), shiftedKey);
  const __m128i c = _mm_cmpeq_epi32(_mm_slli_epi32(_mm_loadu_si128(q + 2), 8), shiftedKey);
  const __m128i d = _mm_cmpeq_epi32(_mm_slli_epi32(_mm_loadu_si128(q + 3), 8), shiftedKey);
  // Signed saturation keeps a lane of all ones (-1) and a lane of zeros as they are while packing
  // 32 bits to 16 and then to 8, so each pixel ends as one byte and bit i of the mask stands for
  // pixel i.
  return uint64_t(uint16_t(_mm_movemask_epi8(_mm_packs_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d)))));
}
#endif

#if KV_POPUP_AVX2
// The same for 64 pixels, 8 at a time, on processors that have the wider registers.
__attribute__((target("avx2"))) uint64_t KeyBits64Avx2(const uint32_t* p, uint32_t key) {
  const __m256i k = _mm256_set1_epi32(int(key << 8));
  const __m256i* q = reinterpret_cast<const __m256i*>(p);
  // Packing works within each 128-bit half: the groups of four come out as a0 b0 c0 d0 a1 b1 c1
  // d1 and are put back in order before the mask is taken.
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  uint64_t bits = 0;
  for (int half = 0; half < 2; ++half) {
    const __m256i* h = q + half * 4;
    const __m256i a = _mm256_cmpeq_epi32(_mm256_slli_epi32(_mm256_loadu_si256(h), 8), k);
    const __m256i b = _mm256_cmpeq_epi32(_mm256_slli_epi32(_mm256_loadu_si256(h + 1), 8), k);
    const __m256i c = _mm256_cmpeq_epi32(_mm256_slli_epi32(_mm256_loadu_si256(h + 2), 8), k);
    const __m256i d = _mm256_cmpeq_epi32(_mm256_slli_epi32(_mm256_loadu_si256(h + 3), 8), k);
    const __m256i packed = _mm256_permutevar8x32_epi32(
        _mm256_packs_epi16(_mm256_packs_epi32(a, b), _mm256_packs_epi32(c, d)), order);
    // Each half covers 32 pixels. Going through uint32_t first stops a mask with its top bit set
    // from being sign-extended over the other half.
    bits |= uint64_t(uint32_t(_mm256_movemask_epi8(packed))) << (32 * half);
  }
  return bits;
}

bool HasAvx2() {
  // The processor is asked once, on the first call, and the answer is kept.
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

// Marks the opaque pixels of one row, 64 to a word (bit x % 64 of word x / 64 set where pixel x
// is not the key); bits past the row's end are clear.
void MarkOpaque(const uint32_t* row, int width, uint32_t key, uint64_t* marks) {
  int x = 0;
  size_t word = 0;
#if KV_POPUP_AVX2
  if (HasAvx2()) {
    for (; x + 64 <= width; x += 64, ++word) marks[word] = ~KeyBits64Avx2(row + x, key);
  }
#endif
#if defined(__SSE2__)
  const __m128i k = _mm_set1_epi32(int(key << 8));
  // Four 16-bit answers are put side by side and inverted, since the marks stand for opaque
  // pixels. After the AVX2 loop fewer than 64 pixels are left, so this loop then does nothing.
  for (; x + 64 <= width; x += 64, ++word)
    marks[word] = ~(KeyBits16(row + x, k) | KeyBits16(row + x + 16, k) << 16 |
                    KeyBits16(row + x + 32, k) << 32 | KeyBits16(row + x + 48, k) << 48);
#endif
  // When the width is a multiple of 64 there is no partial word, and writing one would go past the
  // end of marks.
  if (x >= width) return;
  // The last, partial word.
  uint64_t opaque = 0;
  int j = 0;
#if defined(__SSE2__)
  for (; x + j + 16 <= width; j += 16) opaque |= (~KeyBits16(row + x + j, k) & 0xFFFF) << j;
  // The block may overlap pixels already done, but it must not begin before the row, hence the
  // width test.
  if (x + j < width && width >= 16) {
    // The last few pixels from the block of 16 that ends with the row.
    const int rest = width - (x + j);
    // For width 70, rest is 6 and the block covers pixels 54 to 69; shifting by 10 brings pixel 64
    // to bit 0, and the mask keeps 6 bits.
    const uint64_t last = ~(KeyBits16(row + width - 16, k) >> (16 - rest)) & ((uint64_t(1) << rest) - 1);
    marks[word] = opaque | last << j;
    return;
  }
#endif
  // Handles rows narrower than 16 pixels, and the whole partial word in builds without SSE2.
  for (; x + j < width; ++j)
    if ((row[x + j] & 0x00FFFFFF) != key) opaque |= uint64_t(1) << j;
  marks[word] = opaque;
}

// Calls emit(left, right) for each run of set marks, left to right.
template <typename Emit>
void ReadRuns(const uint64_t* marks, int width, Emit&& emit) {
  const size_t words = (size_t(width) + 63) / 64;
  // -1 means no run is open. The value is carried from word to word, so a run that crosses a word
  // boundary is emitted once.
  int start = -1;
  for (size_t i = 0; i < words; ++i) {
    const uint64_t m = marks[i];
    const int base = int(i * 64);
    int pos = 0;
    while (pos < 64) {
      // Bits past the row's end are clear: a run open there ends at the row's end.
      const uint64_t rest = (start < 0 ? m : ~m) >> pos;
      // Nothing more changes in this word. The test is also needed because __builtin_ctzll is
      // undefined for 0. With bits 1 and 2 set, the search finds the start at 1, then looks in the
      // inverted word and finds the end at 3, so emit(1, 3) is called.
      if (!rest) break;
      pos += __builtin_ctzll(rest);
      if (start < 0) {
        start = base + pos;
      } else {
        emit(start, std::min(base + pos, width));
        start = -1;
      }
    }
  }
  // A run is still open here when the row fills its last word and its final pixel is opaque, as no
  // clear bit followed to end it.
  if (start >= 0) emit(start, width);
}

}  // namespace

std::vector<SkinRect> OpaqueRuns(const uint32_t* pixels, int width, int height, int stride,
                                 uint32_t transparentColorRef) {
  std::vector<SkinRect> runs;
  // stride counts pixels, not bytes, and must be at least the width; bad input gives an empty
  // list.
  if (!pixels || width <= 0 || height <= 0 || stride < width) return runs;
  const uint32_t key = PixelKey(transparentColorRef);
  std::vector<uint64_t> marks((size_t(width) + 63) / 64);
  for (int y = 0; y < height; ++y) {
    // MarkOpaque writes each word of the row, so the buffer is reused without being cleared.
    MarkOpaque(pixels + size_t(y) * size_t(stride), width, key, marks.data());
    ReadRuns(marks.data(), width,
             [&](int left, int right) { runs.push_back(PopupRect(left, y, right, y + 1)); });
  }
  return runs;
}

std::vector<SkinRect> OpaqueBands(const uint32_t* firstRow, int width, int height, ptrdiff_t stride,
                                  uint32_t transparentColorRef) {
  std::vector<SkinRect> out;
  // A negative stride is accepted for pictures stored bottom-up, with firstRow pointing at the top
  // row; its size must still be at least the width.
  if (!firstRow || width <= 0 || height <= 0 || (stride < width && -stride < width)) return out;
  const uint32_t key = PixelKey(transparentColorRef);
  const size_t words = (size_t(width) + 63) / 64;
  // This row's marks and the last band's; rows of the same marks have the same runs.
  std::vector<uint64_t> marks(words), band(words);
  bool inBand = false;  // band holds the marks of the rectangles from bandStart on
  size_t bandStart = 0;
  const auto close = [&](int bottom) {
    // Rectangles are added with a bottom just one row down; the true bottom is written here once
    // the band is known to end.
    for (size_t k = bandStart; k < out.size(); ++k) out[k].bottom = bottom;
  };
  for (int y = 0; y < height; ++y) {
    MarkOpaque(firstRow + ptrdiff_t(y) * stride, width, key, marks.data());
    if (inBand) {
      size_t k = 0;
      while (k < words && marks[k] == band[k]) ++k;
      // The row equals the open band, so nothing is added and the band simply goes on.
      if (k == words) continue;
    }
    if (inBand) close(y);
    bandStart = out.size();
    ReadRuns(marks.data(), width,
             [&](int left, int right) { out.push_back(PopupRect(left, y, right, y + 1)); });
    // A row without opaque pixels opens no band, so equal rows on both sides of it stay separate.
    inBand = out.size() > bandStart;
    // Keeps this row's marks for comparison without a copy; the old band buffer is overwritten by
    // the next row.
    if (inBand) marks.swap(band);
  }
  // The last band has no differing row after it to close it.
  if (inBand) close(height);
  return out;
}

std::vector<SkinRect> JoinEqualRows(const std::vector<SkinRect>& runs) {
  // Expects the runs grouped by row, from top to bottom and left to right within a row, as
  // OpaqueRuns returns them.
  std::vector<SkinRect> out;
  out.reserve(runs.size());
  size_t prevStart = 0, prevEnd = 0;  // the previous band in out
  size_t i = 0;
  while (i < runs.size()) {
    // One row of runs: [i, j).
    size_t j = i;
    while (j < runs.size() && runs[j].top == runs[i].top) ++j;
    // The bottom must meet the new row's top, so equal rows with a gap between them are not
    // joined.
    bool same = prevEnd > prevStart && j - i == prevEnd - prevStart && out[prevStart].bottom == runs[i].top;
    for (size_t k = 0; same && k < j - i; ++k)
      same = out[prevStart + k].left == runs[i + k].left && out[prevStart + k].right == runs[i + k].right;
    if (same) {
      // prevStart and prevEnd stay put, so a third equal row is compared with the same, now
      // taller, band.
      for (size_t k = prevStart; k < prevEnd; ++k) out[k].bottom = runs[i].bottom;
    } else {
      prevStart = out.size();
      out.insert(out.end(), runs.begin() + ptrdiff_t(i), runs.begin() + ptrdiff_t(j));
      prevEnd = out.size();
    }
    i = j;
  }
  return out;
}

int BitButtonKind(uint32_t style) {
  // This test goes first: a style with all the bits of both masks, such as 11, is kind 2 and not
  // 4.
  if ((style & 3u) == 3u) return 2;
  if ((style & 9u) == 9u) return 4;
  return 0;
}

int BitButtonPressedCell(bool threeState, bool checked) { return threeState || checked ? 2 : 0; }

bool BitButtonCellSizeFits(int cellWidth, int cellHeight) {
  // Both sides are checked first, so they are positive when converted to unsigned for the 64-bit
  // product.
  return cellWidth > 0 && cellHeight > 0 && cellWidth <= kSkinPictureMaxSide &&
         cellHeight <= kSkinPictureMaxSide &&
         uint64_t(cellWidth) * uint64_t(cellHeight) <= kSkinPictureMaxPixels;
}

std::optional<SkinRect> StripCellSource(int cellIndex, int cellWidth, int cellHeight, int stripWidth,
                                        int stripHeight) {
  if (cellIndex < 0 || !BitButtonCellSizeFits(cellWidth, cellHeight) || stripWidth <= 0 || stripHeight <= 0)
    return std::nullopt;
  // Cells lie side by side. Cell 2 of width 40 starts at 80: a strip 100 wide gives the cut cell
  // 80 to 100, and one 80 wide gives none.
  const int64_t left = int64_t(cellIndex) * cellWidth;
  if (left >= stripWidth) return std::nullopt;
  const int right = int(std::min<int64_t>(left + cellWidth, stripWidth));
  const int bottom = std::min(cellHeight, stripHeight);
  return PopupRect(int(left), 0, right, bottom);
}

bool BitButtonCheckAfterRelease(int kind, bool checked, bool over) {
  // Releasing the button away from it cancels the click.
  if (!over) return checked;
  if (kind == 2) return !checked;
  // Kind 4 can be switched on but not off by a click, unlike kind 2, which toggles.
  if (kind == 4) return true;
  return checked;
}

bool BitButtonCheckAfterSpace(int kind, bool checked) {
  return BitButtonCheckAfterRelease(kind, checked, true);
}

int StopCharSelectionEnd(const std::wstring& text, const std::wstring& stopChars) {
  if (stopChars.empty()) return -1;
  const size_t at = text.find_first_of(stopChars);
  // A stop character in first place would select nothing, so it is passed over and the whole text
  // is taken. With stop character ".", "report.pdf" gives 6 and ".pdf" gives 4.
  if (at != std::wstring::npos && at >= 1) return int(at);
  return int(text.size());
}

// ---- The colour picker --------------------------------------------------------------------

bool RecentColors::Contains(uint32_t color) const {
  return std::find(entries_.begin(), entries_.end(), color) != entries_.end();
}

void RecentColors::Complete(uint32_t color) {
  // kNoColor marks a free slot, so it cannot be stored as a colour. A colour already in the list
  // keeps its place.
  if (color == kNoColor || Contains(color)) return;
  for (uint32_t& e : entries_) {
    if (e == kNoColor) {
      e = color;
      return;
    }
  }
  // With no slot free, the oldest colour moves from the front to the back, where the new one
  // replaces it; the others shift one place forward.
  std::rotate(entries_.begin(), entries_.begin() + 1, entries_.end());
  entries_.back() = color;
}

void PickerOpenPosition(int& x, int& y, const std::vector<SkinRect>& monitors) {
  // One monitor holding the point is enough to keep it; an empty monitor list leads to the default
  // position.
  for (const SkinRect& m : monitors)
    if (RectHas(m, x, y)) return;
  x = kPickerDefaultX;
  y = kPickerDefaultY;
}

ColorPickerLayout ColorPickerDialogLayout(int fieldWidth, int fieldHeight, int barWidth, int clientWidth,
                                          int clientHeight) {
  ColorPickerLayout l;
  const int ph = fieldHeight;
  const int dw = clientWidth;
  l.windowWidth = 309;
  l.windowHeight = kPopupTitleHeight + ph + 238;
  // The field and bar are centred by their widths alone; the gap of 10 is added afterwards.
  l.fieldX = (dw - barWidth - fieldWidth) / 2;
  l.fieldY = 24;
  l.barX = l.fieldX + fieldWidth + 10;
  l.barY = 24;
  l.line6101 = PopupRect(0, ph + 48, dw, ph + 50);
  l.band6081 = PopupRect(0, ph + 50, dw, ph + 50 + 122);
  l.swatch = PopupRect(20, ph + 70, 20 + 82, ph + 70 + 82);
  l.line6103 = PopupRect(115, ph + 70, 117, ph + 70 + 83);
  for (int i = 0; i < 8; ++i) {
    // Two rows of four: index 5 goes to x = 171 in the lower row.
    l.recentX[i] = 131 + 40 * (i % 4);
    l.recentY[i] = i < 4 ? ph + 72 : ph + 116;
  }
  l.line6099 = PopupRect(0, ph + 172, dw, ph + 174);
  // Reaches down to the client's bottom, but gets height 0 rather than an inverted rectangle when
  // the client is too short.
  l.band6082 = PopupRect(0, ph + 174, dw, std::max(ph + 174, clientHeight));
  l.completion = PopupRect((dw - 82) / 2, ph + 186, (dw - 82) / 2 + 84, ph + 186 + 34);
  return l;
}

// ---- The multi-line tree, the buffered drawing context, the configuration root ----------------

std::vector<std::wstring> TreeItemLines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  size_t start = 0;
  for (;;) {
    // Just the pair "\r\n" splits. A single "\n" inside a line stays, though it is trimmed at
    // either end.
    const size_t end = text.find(L"\r\n", start);
    size_t a = start;
    size_t b = end == std::wstring::npos ? text.size() : end;
    while (a < b && IsTrimBlank(text[a])) ++a;
    while (b > a && IsTrimBlank(text[b - 1])) --b;
    // Blank lines are dropped, so " a \r\n\r\nb" gives "a" and "b", and a blank text gives an
    // empty list.
    if (b > a) lines.push_back(text.substr(a, b - a));
    if (end == std::wstring::npos) break;
    start = end + 2;
  }
  return lines;
}

SkinRect TreeLineBand(const SkinRect& rect, int index, int count) {
  if (count <= 0) return PopupRect(rect.left, rect.top, rect.right, rect.top);
  // The division cuts, so leftover pixels stay unused at the bottom: a height of 50 for 3 lines
  // gives bands of 16, the last from 32 to 48.
  const int band = (rect.bottom - rect.top) / count;
  const int top = int(std::clamp<int64_t>(int64_t(rect.top) + int64_t(band) * index, INT32_MIN, INT32_MAX));
  return PopupRect(rect.left, top, rect.right,
                   int(std::clamp<int64_t>(int64_t(top) + band, INT32_MIN, INT32_MAX)));
}

BufferPlan QBufferPlan(int needWidth, int needHeight, int haveWidth, int haveHeight, int screenWidth,
                       int screenHeight) {
  BufferPlan p;
  // An empty area or one larger than the screen is drawn without the buffer.
  if (needWidth <= 0 || needHeight <= 0 || needWidth > screenWidth || needHeight > screenHeight) {
    p.direct = true;
    return p;
  }
  // Each side keeps the larger value, so the buffer does not shrink: 200 x 50 at hand and 100 x 80
  // needed gives a new one of 200 x 80.
  p.width = std::max(needWidth, haveWidth);
  p.height = std::max(needHeight, haveHeight);
  p.replace = haveWidth < needWidth || haveHeight < needHeight;
  return p;
}

std::optional<SkinRect> QBufferCopyRect(const SkinRect& bounds, const SkinRect& clip, bool textMapMode) {
  SkinRect b = PopupRect(std::min(bounds.left, bounds.right), std::min(bounds.top, bounds.bottom),
                         std::max(bounds.left, bounds.right), std::max(bounds.top, bounds.bottom));
  const SkinRect c = PopupRect(std::min(clip.left, clip.right), std::min(clip.top, clip.bottom),
                               std::max(clip.left, clip.right), std::max(clip.top, clip.bottom));
  b = PopupRect(std::max(b.left, c.left), std::max(b.top, c.top), std::min(b.right, c.right),
                std::min(b.bottom, c.bottom));
  // Tested before the widening below, which would otherwise make an empty overlap look like
  // something to copy.
  if (b.right <= b.left || b.bottom <= b.top) return std::nullopt;
  // The margin of 2 is added after clipping, so the result may reach beyond the clip rectangle.
  if (!textMapMode) b = PopupRect(b.left - 2, b.top - 2, b.right + 2, b.bottom + 2);
  return b;
}

std::wstring ConfigRootFromWindowsFolder(const std::wstring& windowsFolder) {
  std::wstring drive = L"C:";
  // A folder that does not begin with a letter and a colon, such as a network path, keeps the
  // default drive.
  if (windowsFolder.size() >= 2 && windowsFolder[1] == L':' &&
      ((windowsFolder[0] >= L'A' && windowsFolder[0] <= L'Z') ||
       (windowsFolder[0] >= L'a' && windowsFolder[0] <= L'z')))
    drive = windowsFolder.substr(0, 2);
  return drive + L"\\DorvanConfig\\";
}

}  // namespace kv::reader
