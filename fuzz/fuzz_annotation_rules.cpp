// The annotations' rules with hostile texts and numbers: PDF dates and talk time stamps, PDF
// text strings, the "Annotation" element's attribute texts, the geometry of rectangles, quads,
// edges and handles, and the sizing of appearance and poster images. The first byte chooses
// the road, the rest is the text or the numbers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "annotations/AnnotDates.h"
#include "annotations/AnnotGeometry.h"
#include "annotations/AnnotStyles.h"
#include "annotations/AnnotTexts.h"
#include "annotations/AnnotXmlRules.h"
#include "annotations/AnnotationCore.h"
#include "annotations/AppearanceImageRules.h"
#include "annotations/BoxAnnotRules.h"
#include "engine/core/base/ByteString.h"
#include "fuzz/FuzzByteReader.h"
#include "text/CTextSelection.h"

namespace {

// Widens each byte to one character without decoding, so 0xE9 becomes U+00E9. Zero bytes are
// dropped because the callers pass c_str(), which would otherwise end the text at the first of
// them.
std::wstring wideOf(const uint8_t* data, size_t size) {
  std::wstring text;
  for (size_t i = 0; i < size; ++i)
    if (data[i]) text += (wchar_t)data[i];
  return text;
}

// Feeds the same bytes to every text parser, first as a byte string and then widened. Nothing is
// compared: a run fails only by a crash or a sanitizer report.
void texts(const uint8_t* data, size_t size) {
  // Capped at 1 MiB, which also keeps the cast to int in range.
  const int length = size > (1u << 20) ? 1 << 20 : (int)size;
  ByteString bytes((const char*)data, length);
  const int64_t moment = ParsePdfDate(&bytes);
  // Zero is taken as no date. Any other moment is formatted and parsed again, so the parser also
  // meets the formatter's own output.
  if (moment) {
    const std::string again = FormatPdfDateText(moment);
    ParsePdfDateBytes(again.data(), (int)again.size());
  }
  kv::annot::PdfTextToWide(&bytes);
  const std::wstring wide = wideOf(data, (size_t)length);
  ParseTimeStamp(wide.c_str());
  double box[4] = {0, 0, 0, 0};
  // The box is turned back into text only if the parse accepted it.
  if (kv::annot::ParseBBoxAttribute(wide.c_str(), box)) kv::annot::BBoxAttribute(box);
  kv::annot::ColorFromAttribute(wide.c_str(), 0);
  kv::annot::FillColorFromAttribute(wide.c_str());
  kv::annot::TimeAttribute(kv::annot::ParseTimeAttribute(wide.c_str()));
  kv::annot::LineEndingNumber(wide.c_str());
  // The same text serves as line ending, author and time, so the caption is built from hostile
  // fields.
  AnnotationCore a;
  a.startLineEnding = wide;
  a.GetLineEnding(0);
  a.author = wide;
  a.modificationTime = kv::annot::ParseTimeAttribute(wide.c_str());
  a.CaptionText();
}

// The hit tests of the annotations drawn in a box, with rectangles and points anywhere in the
// pixel range, widths and resolutions of any size.
template <class Word>
void boxes(FuzzByteReader& in, Word& word) {
  using namespace kv::annot;
  // Braced lists are evaluated from left to right, so these edges take the reader's bytes in a
  // fixed order.
  const PixelRect box = {word(), word(), word(), word()}, inner = {word(), word(), word(), word()};
  const PixelPoint p = {word(), word()};
  // One band test gets this computed half width, the next an arbitrary int that may be negative or
  // huge.
  const int half = HalfLineWidthPixels(in.number(16), in.number(8));
  PenWidthPixels(in.number(16), in.number(8));
  BandHitTest(box, inner, half, p, in.byte() & 1);
  BandHitTest(box, inner, word(), p, in.byte() & 1);
  EllipseHitTest(box, inner, word(), p);
  TurnBackAboutPivot(box, word(), word(), p);
  StickyHitTest(StickyIconRect(p, word(), word(), in.number(8)), p);
  double page[4] = {in.number(16), in.number(16), in.number(16), in.number(16)}, held[4];
  ClampPageRect(page, held);
  IsDrawableShape(box);
  ConstructedLineWidth(in.number(4));
}

// Draws every argument from one reader, so an added or removed draw shifts the meaning of all
// later bytes, and saved inputs then exercise other values.
void numbers(FuzzByteReader& in) {
  // Any int, from four bytes.
  auto word = [&in] {
    // Assembled low byte first in an unsigned value: 01 02 00 00 gives 513, and four FF bytes give
    // -1 after the cast.
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w |= (uint32_t)in.byte() << (8 * i);
    return (int)w;
  };
  // Used again below for the scale, the fixed size, the overlap test and the core's box, so one
  // set of edges meets several rules.
  double box[4];
  for (double& v : box) v = in.number(16);
  const int scale = word(), zoom = word();
  const double device = in.number(4);
  kv::annot::AppearanceScale(box, in.byte() & 1, scale, zoom, device);
  kv::annot::FixedSize(box, device);
  kv::annot::ZoomPercent(in.rawFloat(), device);
  const int posterWidth = word(), posterHeight = word();
  // The computed poster size, not the raw numbers, goes on to PlaceImage.
  const kv::annot::PixelPoint poster = kv::annot::PosterImageSize(posterWidth, posterHeight);
  // Subtracting 16384 puts the edges on both sides of zero: a draw of 0 gives -16384 and one of
  // 20000 gives 3616. The edges may come in either order, so PlaceImage gets the normalized
  // rectangle, while the rotation and handle rules get it as drawn.
  const kv::annot::PixelRect rect = {in.below(1 << 15) - (1 << 14), in.below(1 << 15) - (1 << 14),
                                     in.below(1 << 15) - (1 << 14), in.below(1 << 15) - (1 << 14)};
  kv::annot::PlaceImage(kv::annot::Normalized(rect), poster.x, poster.y, in.byte() & 1, in.byte() & 1);
  int x, y, degrees;
  kv::annot::RotationOrigin(rect, word(), &x, &y, &degrees);
  HitTestRectHandles(rect,
                     kv::annot::PixelPoint{in.below(1 << 15) - (1 << 14), in.below(1 << 15) - (1 << 14)});
  const CPDFRect a = {box[0], box[1], box[2], box[3]};
  const CPDFRect b = {in.number(16), in.number(16), in.number(16), in.number(16)};
  RectsOverlap(a, b);
  CParallelogram q = {in.number(16), in.number(16), in.number(16),
                      in.number(16), in.number(16), in.number(16)};
  TransformedRectBounds(q);
  PointLeftOfEdge(in.number(16), in.number(16), in.number(16), in.number(16), in.number(16), in.number(16));
  AnnotationCore core;
  core.SetBBox(box[0], box[1], box[2], box[3]);
  core.flags = in.byte() | in.byte() << 8;
  core.MoveBy(in.number(16), in.number(16));
  double dashes[12];
  for (double& d : dashes) d = in.number(4);
  core.SetDashArray(dashes, in.below(16) - 2);
  core.GetDashStyle();
  // The subtraction lets style numbers below zero through; the line endings below are shifted for
  // the same reason.
  core.SetDashStyle(in.below(12) - 2);
  core.SetLineEnding(in.below(4) - 1, in.below(14) - 2);
  kv::annot::WholeNumber(in.rawFloat());
  // Passes the same reader and lambda on, so the box tests continue where these draws stopped.
  boxes(in, word);
}

}  // namespace

// The lowest bit of the first byte decides: an odd byte such as 0x25 goes to the texts, an even
// one to the numbers. That byte is not part of what they receive.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if (data[0] & 1) {
    texts(data + 1, size - 1);
  } else {
    FuzzByteReader in{data + 1, size - 1};
    numbers(in);
  }
  return 0;
}
