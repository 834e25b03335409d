// Text layout for generated content: the font of each character, single lines, comb cells,
// wrapped and fitted text, right-to-left reordering and the text operators.
#include "writer/fonts/FontEmbedder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include FT_TRUETYPE_TABLES_H

#include "engine/core/base/XBuffer.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/content/fontfile/tables/BuiltinFontTables.h"

namespace {

// Coordinates and sizes come from documents: anything beyond these (in points) is taken as the
// bound, so that tenths of a point always fit comfortably in 64 bits.
const double maxCoordinate = 1e7;
const double maxFontSize = 1e4;
// Fitting wrapped text halves an interval of at most 1e5 tenths; the cap only guards the loop.
const int maxFitPasses = 64;

// Makes a document's number fit for integer conversion: NaN becomes 0, an infinity becomes the
// bound on its side, and the rest is clamped. Converting an out-of-range double to int64_t would
// be undefined behaviour.
double bounded(double v, double limit) {
  if (!std::isfinite(v)) return v > 0 ? limit : v < 0 ? -limit : 0;
  return std::max(-limit, std::min(limit, v));
}

// The layout counts in integer tenths of a point, so sums and comparisons are exact. Half a unit
// is added before truncating: 12.36 gives 124.1 and so 124, 12.34 gives 123.9 and so 123.
int64_t tenths(double v) { return (int64_t)(bounded(v, maxCoordinate) * 10 + 0.5); }

// Tests one UTF-16 unit against the Hebrew and Arabic blocks and their presentation forms. A
// single hit in drawText switches the whole text to right-to-left layout.
bool isRightToLeft(unsigned c) {
  return (c >= 0x590 && c <= 0x5FF) || (c >= 0x600 && c <= 0x6FF) || (c >= 0x750 && c <= 0x77F) ||
         (c >= 0x8A0 && c <= 0x8FF) || (c >= 0xFB1D && c <= 0xFB4F) || (c >= 0xFB50 && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFF);
}

// In chooseFonts, CMap fonts are offered just these characters unless the embedding mode is 0, so
// Latin text does not land in a CJK font that also happens to cover it.
bool isCJK(unsigned c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x2FF0 && c <= 0x2FFF) ||
         (c >= 0x3040 && c <= 0x31FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FCF) ||
         (c >= 0xA000 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF);
}

// Blanks get no font of their own in the first pass of chooseFonts and code 0 in drawText, yet
// their width still counts in the layout.
bool isBlank(unsigned c) { return c == '\n' || c == '\r' || c == '\t' || c == ' '; }

// True for a font whose codes go through a CMap of its collection. The encoding test is what
// separates it from an Identity-H font, which may carry a collection as well.
bool isCMapEntry(const FontEntry* e) {
  return !e->collection.empty() && e->hasEncodingName && e->encodingName != "Identity-H";
}

unsigned oppositeParenthesis(unsigned c) { return c == '(' ? ')' : c == ')' ? '(' : c; }

// Neutral characters have no direction of their own; visualOrder settles them from their
// neighbours.
enum BidiClass { bidiNeutral, bidiLeft, bidiRight };

// The right-to-left test has to come first: the dashes lie above 0xFF and 0xF7 lies within
// 0xC0..0xFF, so the second test would otherwise claim them as left.
BidiClass bidiClass(unsigned c) {
  if (isRightToLeft(c) || (c >= 0x2013 && c <= 0x2015) || c == 0xF7) return bidiRight;
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
      (c >= 0xC0 && c <= 0xFF) || c > 0xFF)
    return bidiLeft;
  return bidiNeutral;
}

bool isCurrency(unsigned c) { return c == '$' || (c >= 0xA2 && c <= 0xA5) || (c >= 0x20A0 && c <= 0x20AC); }

// The visual order of text[first..last) (indices), for right-to-left reading; mirrored marks
// the characters taken from right-to-left runs.
std::vector<int> visualOrder(const uint16_t* text, int first, int last, std::vector<bool>* mirrored) {
  // Classifies the characters, resolves punctuation and neutrals, then walks the runs from the end
  // of the line to its start. A line without right-to-left characters skips the resolving and
  // comes out in its original order as one run.
  int n = last - first;
  std::vector<BidiClass> cls((size_t)n);
  bool anyRight = false;
  for (int i = 0; i < n; ++i) {
    cls[(size_t)i] = bidiClass(text[first + i]);
    anyRight = anyRight || cls[(size_t)i] == bidiRight;
  }
  if (anyRight) {
    // Punctuation looks at this copy, so its result does not depend on neighbours already changed
    // earlier in the same loop.
    std::vector<BidiClass> base = cls;
    for (int i = 0; i < n; ++i) {
      unsigned c = text[first + i];
      // The final test on c is needed because strchr also finds the terminating 0 of its string.
      if (c < 0x80 && strchr("!()+,-.:;?", (int)c) && c) {
        bool leftBefore = i > 0 && base[(size_t)i - 1] == bidiLeft;
        bool leftAfter = i + 1 < n && base[(size_t)i + 1] == bidiLeft;
        // Punctuation stays left only when enclosed by left characters: the point in "3.5" keeps
        // the number whole, while a full stop after the last digit joins the right-to-left text.
        cls[(size_t)i] = leftBefore && leftAfter ? bidiLeft : bidiRight;
      } else if (isCurrency(c)) {
        unsigned prev = i > 0 ? text[first + i - 1] : 0;
        // A currency sign belongs to a number it follows, as in "5$"; a leading one, as in "$5",
        // is treated as right-to-left and becomes a run apart from the digits.
        cls[(size_t)i] = i > 0 && ((prev >= '0' && prev <= '9') || isCurrency(prev)) ? bidiLeft : bidiRight;
      }
    }
    // Each sweep turns at least one neutral, so this ends after at most n sweeps.
    for (bool changed = true; changed;) {
      changed = false;
      for (int i = 0; i < n; ++i) {
        if (cls[(size_t)i] != bidiNeutral) continue;
        if ((i > 0 && cls[(size_t)i - 1] == bidiRight) || (i + 1 < n && cls[(size_t)i + 1] == bidiRight)) {
          cls[(size_t)i] = bidiRight;
          changed = true;
        }
      }
    }
    // Neutrals at the end of the line have no right-to-left neighbour if they follow a left run,
    // so they are turned here. Other neutrals that remain are grouped with the left runs below.
    for (int i = n - 1; i >= 0 && cls[(size_t)i] == bidiNeutral; --i) cls[(size_t)i] = bidiRight;
  }
  std::vector<int> order;
  order.reserve((size_t)n);
  // Right-to-left runs are copied backwards and the others forwards. Two Hebrew letters, a space
  // and "12" at indices 0 to 4 give the order 3 4 2 1 0: the number reads normally at the left,
  // and the space has joined the letters.
  for (int j = n - 1; j >= 0;) {
    bool right = cls[(size_t)j] == bidiRight;
    int k = j;
    while (k > 0 && (cls[(size_t)k - 1] == bidiRight) == right) --k;
    if (right)
      for (int i = j; i >= k; --i) order.push_back(first + i), mirrored->push_back(true);
    else
      for (int i = k; i <= j; ++i) order.push_back(first + i), mirrored->push_back(false);
    j = k - 1;
  }
  return order;
}

// Writes a PDF name. Bytes outside the printable range, delimiters and the # sign are escaped in
// hexadecimal, so "A B" becomes /A#20B and cannot end the name early.
void putName(XBuffer* out, const std::string& name) {
  out->putData("/", 1);
  for (unsigned char c : name) {
    if (c > 0x20 && c < 0x7F && !strchr("()<>[]{}/%#", c))
      out->putData(&c, 1);
    else
      out->printf("#%02X", c);
  }
}

}  // namespace

// The tests run in order and the first that applies decides. Spaces always allow a break; then
// closing marks must not start a line, opening brackets may, and a quote or bracket holds on to
// what follows it. The rest depends on script.
bool canBreakBetween(unsigned a, unsigned b) {
  if (a == ' ' || b == ' ') return true;
  if (b < 0x80 && b && strchr("\"'),.:;>]}", (int)b)) return false;
  if (b < 0x80 && b && strchr("(<[{", (int)b)) return true;
  if (a < 0x80 && a && strchr("\"'()<>[]{}", (int)a)) return false;
  bool ra = isRightToLeft(a), rb = isRightToLeft(b);
  if (ra && rb) return false;
  // Two characters up to U+00FF stay together, so Latin words break at spaces. A change of
  // direction or a character above U+00FF permits a break, while two right-to-left characters were
  // refused just before.
  return ra != rb || a > 0xFF || b > 0xFF;
}

void FontEmbedder::emitRun(FontEntry* e, XBuffer* out, const int* codes, int count, const double* advances,
                           double x, double y) {
  while (count > 0 && codes[count - 1] == 32) --count;
  // Nothing is written for an empty run, not even the text matrix.
  if (count <= 0 || !out) return;
  // The matrix is absolute, so a run does not depend on where the previous one ended. It also
  // resets the line start from which the Td moves below are measured.
  out->printf("1.0 0.0 0.0 1.0 %.4f %.4f Tm\n", x, y);
  if (renderMode > 0) out->printf("%.2f w %d Tr\n", lineWidth, renderMode);
  bool twoByte = e && e->isTwoByte();
  // A glyph without advance (a combining mark) is placed by its own move; characters written
  // as no code (spaces, line ends, what the font cannot show) do not count.
  bool single = false;
  for (int i = 0; i < count; ++i) single = single || (advances[i] == 0 && codes[i] != 0);
  // p is the pen position and s the start of the current text line. Td counts from that start, not
  // from the end of the last string: from x 100, two glyphs of 6 and a space of 3 put the next
  // glyph at 115, written as a move of 15.
  double p = x, s = x;
  bool first = true;
  for (int i = 0; i < count;) {
    // Code 0 moves the pen without showing a glyph. This is how spaces, including those widened by
    // justification, turn into the distance of the next Td.
    if (codes[i] == 0) {
      p += advances[i++];
      continue;
    }
    if (!first) {
      out->printf("%.2f %.2f Td ", p - s, 0.0);
      s = p;
    }
    first = false;
    // With a zero-advance glyph in the run, glyphs are shown one by one, so each position comes
    // from the given advances rather than from the widths stored in the font.
    if (single) {
      out->printf(twoByte ? "<%04X>Tj\n" : "<%02X>Tj\n", twoByte ? codes[i] & 0xFFFF : codes[i] & 0xFF);
      p += advances[i++];
      continue;
    }
    out->putData("<", 1);
    // Codes up to the next 0 share one string, and the viewer advances by the font's own widths
    // inside it. Two-byte fonts take four hex digits per code, the others two.
    for (; i < count && codes[i] != 0; ++i) {
      out->printf(twoByte ? "%04X" : "%02X", twoByte ? codes[i] & 0xFFFF : codes[i] & 0xFF);
      p += advances[i];
    }
    out->putData(">Tj\n", 4);
  }
}

void FontEmbedder::emitLine(XBuffer* out, const uint16_t* text, int* codes, double* advances, int* fonts,
                            int* fontIndex, int first, int last, bool rightToLeft, double x, double y,
                            double size) {
  // Splits the line into stretches of one font, writing a Tf where the font changes and passing
  // each stretch to emitRun. The arrays are indexed by position in the whole text, hence the
  // offsets by first.
  if (!out || last <= first) return;
  int n = last - first;
  // Left-to-right lines are written from the call's arrays as they stand; right-to-left ones
  // are reordered into scratch arrays that every line of the embedder reuses.
  const int* lineCodes = codes + first;
  const double* lineAdvances = advances + first;
  const int* lineFonts = fonts + first;
  if (rightToLeft) {
    std::vector<bool> mirrored;
    std::vector<int> order = visualOrder(text, first, last, &mirrored);
    scratchCodes.resize((size_t)n);
    scratchAdvances.resize((size_t)n);
    scratchFonts.resize((size_t)n);
    for (int i = 0; i < n; ++i) {
      int k = order[(size_t)i];
      // Codes, advances and fonts must be permuted together; the loops below read them by the same
      // index.
      scratchCodes[(size_t)i] = codes[k];
      scratchAdvances[(size_t)i] = advances[k];
      scratchFonts[(size_t)i] = fonts[k];
      unsigned c = text[k];
      FontEntry* e = entry(fonts[k]);
      // A reversed run shows each parenthesis as its mirror image.
      if ((c == '(' || c == ')') && mirrored[(size_t)i] && e)
        scratchCodes[(size_t)i] = e->charCode(oppositeParenthesis(c));
    }
    lineCodes = scratchCodes.data();
    lineAdvances = scratchAdvances.data();
    lineFonts = scratchFonts.data();
  }
  for (int g = 0; g < n;) {
    int end = g + 1;
    while (end < n && lineFonts[(size_t)end] == lineFonts[(size_t)g]) ++end;
    FontEntry* e = entry(lineFonts[(size_t)g]);
    // The size is not compared, which holds because one drawing writes its lines at a single size.
    // A caller starting a new drawing must begin with fontIndex at -1, or the first Tf would be
    // left out.
    if (lineFonts[(size_t)g] != *fontIndex && e) {
      putName(out, e->resourceName);
      out->printf(" %.2f Tf\n", size);
      *fontIndex = lineFonts[(size_t)g];
    }
    double runX = x;
    // A stretch that begins with a zero-advance glyph, such as a mark from another font than its
    // base, starts at the origin of the preceding glyph that has width. With advances 5 and 0 the
    // mark goes back by 5; x itself is not changed.
    if (lineAdvances[(size_t)g] == 0) {
      for (int k = g - 1; k >= 0; --k)
        if (lineAdvances[(size_t)k] != 0) {
          runX -= lineAdvances[(size_t)k];
          break;
        }
    }
    emitRun(e, out, lineCodes + g, end - g, lineAdvances + g, runX, y);
    for (int k = g; k < end; ++k) x += lineAdvances[(size_t)k];
    g = end;
  }
}

namespace {

// The working arrays of one drawText call, one element per character.
struct Layout {
  // An index into the embedder's entries, or -1 while no font is chosen.
  std::vector<int> font;
  std::vector<int> code;
  // Independent of the size, so the fitting passes can derive wt from it again and again without
  // asking the fonts.
  std::vector<int> milli;                       // width in thousandths of the em
  std::vector<int64_t> wt;                      // width in tenths of a point at the current size
  // Kept apart from wt because justification widens the spaces here, while line breaking needs the
  // natural widths.
  std::vector<double> adv;                      // advance in points of the line being written
  std::vector<int> counts;                      // characters per entry
  int ascent = 0, descent = 0, lineHeight = 0;  // thousandths of the em
};

}  // namespace

namespace {

// The selected entry when the embedding mode lets text use it, else -1.
int usableSelected(const FontEmbedder* fe) {
  // Mode 0 excludes Identity-H fonts. Mode 2 demands one, except for a standard font when
  // allowStandard is set. Other modes accept the selected entry as it is.
  FontEntry* sel = fe->entry(fe->selected);
  if (!sel) return -1;
  bool identity = sel->hasEncodingName && sel->encodingName == "Identity-H";
  if (fe->embeddingMode == 0 && identity) return -1;
  if (fe->embeddingMode == 2 && !identity && !(fe->allowStandard && sel->standardFont)) return -1;
  return fe->selected;
}

// Chooses the font of every character; answers the main font (-1 when there is no entry).
int chooseFonts(FontEmbedder* fe, const uint16_t* text, int n, std::vector<int>* fontOf) {
  // Works in three steps: a font per visible character by glyph coverage, then, if a CMap font was
  // taken, a vote that gathers the text into one main CMap font, and finally a font for what is
  // still open.
  std::vector<int>& font = *fontOf;
  int entries = fe->entryCount();
  int sel = usableSelected(fe);
  const std::string& preferred = fe->preferredCollection;
  bool anyCMap = false;
  for (int i = 0; i < n; ++i) {
    unsigned c = text[i];
    font[(size_t)i] = -1;
    if (isBlank(c)) continue;
    if (sel >= 0 && fe->entry(sel)->hasGlyph(c)) {
      font[(size_t)i] = sel;
      continue;
    }
    // The first admissible entry with the glyph ends this search. If it neither matches the
    // preferred collection nor is a plain simple font, it is just the fallback, and the later
    // entries are searched for one of the preferred collection.
    int taken = -1, fallback = -1;
    for (int k = 0; k < entries; ++k) {
      FontEntry* e = fe->entry(k);
      if (k == sel || !fe->admissible(e)) continue;
      if (fe->embeddingMode != 0 && isCMapEntry(e) && !isCJK(c)) continue;
      if (!e->hasGlyph(c)) continue;
      if (preferred.empty() || e->collection == preferred ||
          (e->collection.empty() && e->fontFilePath.empty()))
        taken = k;
      else
        fallback = k;
      break;
    }
    if (taken < 0 && fallback >= 0) {
      for (int k = fallback + 1; k < entries && taken < 0; ++k) {
        FontEntry* e = fe->entry(k);
        if (k == sel || !fe->admissible(e)) continue;
        if (e->isIdentity() && fe->embeddingMode != 2) continue;
        if (e->collection == preferred && e->hasGlyph(c)) taken = k;
      }
      if (taken < 0) taken = fallback;
    }
    font[(size_t)i] = taken;
    if (taken >= 0 && isCMapEntry(fe->entry(taken))) anyCMap = true;
  }
  bool selUsed = false;
  for (int i = 0; i < n; ++i) selUsed = selUsed || (sel >= 0 && font[(size_t)i] == sel);
  // Entry 0 stands in when the selected font shows nothing, so the answer is -1 only with no
  // entries at all.
  int main = selUsed ? sel : entries > 0 ? 0 : -1;
  if (anyCMap) {
    // A selected CMap font that is in use keeps its place as main font without a vote.
    if (!(main == sel && isCMapEntry(fe->entry(sel)))) {
      std::vector<int64_t> votes((size_t)entries, 0);
      std::vector<int> count((size_t)entries, 0);
      for (int i = 0; i < n; ++i)
        if (font[(size_t)i] >= 0) ++count[(size_t)font[(size_t)i]];
      // An entry starts with the characters it already has, and gains one for each further
      // character it could show in place of the entry chosen.
      for (int k = 0; k < entries; ++k)
        if (isCMapEntry(fe->entry(k))) votes[(size_t)k] = count[(size_t)k];
      for (int i = 0; i < n; ++i) {
        unsigned c = text[i];
        int x = font[(size_t)i];
        if (x < 0) {
          for (int k = 0; k < entries; ++k)
            if (isCMapEntry(fe->entry(k)) && fe->entry(k)->cidOf(c) != 0) ++votes[(size_t)k];
        } else if (isCMapEntry(fe->entry(x))) {
          if (!preferred.empty() && fe->entry(x)->collection == preferred) {
            // Outweighs all other votes: an entry outside the preferred collection collects at
            // most n characters of its own plus one vote per character, 2n in total, against 10n
            // for a single preferred character.
            votes[(size_t)x] += (int64_t)n * 10;
          } else {
            for (int k = 0; k < entries; ++k) {
              FontEntry* e = fe->entry(k);
              if (k != x && isCMapEntry(e) && fe->admissible(e) && e->cidOf(c) != 0 && e->hasGlyph(c))
                ++votes[(size_t)k];
            }
          }
        }
      }
      int best = -1;
      // Only entries that already show a character can win, and on equal votes the lower index
      // stays.
      for (int k = 0; k < entries; ++k)
        if (isCMapEntry(fe->entry(k)) && count[(size_t)k] > 0 &&
            (best < 0 || votes[(size_t)k] > votes[(size_t)best]))
          best = k;
      if (best >= 0) main = best;
    }
    FontEntry* mainEntry = fe->entry(main);
    for (int i = 0; i < n; ++i) {
      unsigned c = text[i];
      int& f = font[(size_t)i];
      // Characters without a font, blanks included, are tried by CID: first the main font, then
      // the other CMap fonts. If none maps the character, it goes to the main font regardless.
      if (f < 0) {
        if (mainEntry && mainEntry->cidOf(c) != 0) {
          f = main;
        } else {
          for (int k = 0; k < entries && f < 0; ++k)
            if (isCMapEntry(fe->entry(k)) && fe->entry(k)->cidOf(c) != 0) f = k;
          if (f < 0) f = main;
        }
      } else if (f != main && isCMapEntry(fe->entry(f)) && mainEntry && mainEntry->hasGlyph(c)) {
        f = main;
      }
    }
  }
  // Open characters inherit the font on their left, so a space causes no font change. The first
  // character has no left neighbour and takes the last font assigned in the text, or the main
  // font.
  int lastWithFont = -1;
  for (int i = n - 1; i >= 0 && lastWithFont < 0; --i) lastWithFont = font[(size_t)i];
  for (int i = 0; i < n; ++i) {
    if (font[(size_t)i] >= 0) continue;
    font[(size_t)i] = i > 0 ? font[(size_t)i - 1] : lastWithFont >= 0 ? lastWithFont : main;
  }
  return main;
}

// Horizontal scaling in percent: the main font's average width against targetCharWidth.
int horizontalScaling(const FontEmbedder* fe, const FontEntry* main) {
  // Without a target width, or for a standard font or one without a face, the text keeps its
  // natural width.
  if (!main || main->standardFont || !main->face || fe->targetCharWidth == 0) return 100;
  const TT_OS2* os2 = (const TT_OS2*)FT_Get_Sfnt_Table(main->face, FT_SFNT_OS2);
  if (!os2 || os2->version == 0xFFFF) return 100;
  long upem = main->face->units_per_EM ? main->face->units_per_EM : 1000;
  double avg =
      std::trunc((double)(os2->xAvgCharWidth * 1000 / upem) * bounded(fe->fontSize, maxFontSize) / 1000);
  // A font size or average too small to reach one point would otherwise lead to a division by
  // zero.
  if (avg <= 0) return 100;
  double scaling = std::trunc(bounded(fe->targetCharWidth, maxFontSize) * 100 / avg);
  return (int)bounded(scaling, 100000);
}

}  // namespace

namespace {

// One layout of a text at one size; the wrapped passes share it.
struct Setter {
  // The fields up to Y1 are filled by position in drawText, so their order matters.
  FontEmbedder* fe;
  DrawTextRequest* rq;
  const uint16_t* text;
  int n;
  int flags;
  bool rightToLeft;
  Layout* lay;
  // The box in tenths of a point: width, height, left edge and top.
  int64_t W, H, X0, Y1;
  int currentFont = -1;  // persists across the lines of one call

  int64_t lineHeightAt(int64_t m) const { return m * lay->lineHeight / 1000; }

  void widthsAt(int64_t m) {
    // A width of 500 at 12 points (m = 120) is 60 tenths. Each width is truncated separately, so
    // totals must be summed again after a change of size, not scaled.
    for (int i = 0; i < n; ++i) lay->wt[(size_t)i] = lay->milli[(size_t)i] * m / 1000;
  }

  void emitLineAt(int first, int last, double x, double y, double size) {
    fe->emitLine(rq->out, text, lay->code.data(), lay->adv.data(), lay->font.data(), &currentFont, first,
                 last, rightToLeft, x, y, size);
  }

  // Single line: answers the size used (tenths) and stores the measured extent.
  int64_t singleLine(int64_t m, double* width, double* height) {
    ++fe->layoutPasses;
    widthsAt(m);
    int64_t T = 0;
    for (int i = 0; i < n; ++i) T += lay->wt[(size_t)i];
    int64_t LH = lineHeightAt(m);
    int64_t fitted = m;
    // The width-only flag takes precedence over the general fit and ignores the height. With W
    // 500, T 800 and m 120 the size becomes 75, that is 7.5 points.
    if (flags & TextFitWidthOnly) {
      if (T > W) fitted = (int64_t)((double)W / (double)T * (double)m);
    } else if (flags & TextFit) {
      if (T > W) {
        double ratio = (double)W / (double)T;
        // The tighter of the two limits decides: 0.625 for the width and 0.5 for the height turn
        // 120 into 60.
        if (LH > 0) ratio = std::min(ratio, (double)H / (double)LH);
        fitted = (int64_t)((double)m * ratio);
      } else if (LH > H) {
        fitted = m * H / LH;
      }
    }
    // Fitting a single line can shrink the text but not enlarge it.
    fitted = std::max<int64_t>(0, std::min(fitted, m));
    if (fitted != m) {
      ++fe->layoutPasses;
      m = fitted;
      widthsAt(m);
      T = 0;
      for (int i = 0; i < n; ++i) T += lay->wt[(size_t)i];
      LH = lineHeightAt(m);
    }
    // M is the distance from the top of the box to the baseline. The divisions by lineHeight rely
    // on drawText having made it positive.
    int64_t M;
    // The descent is negative: the descender stays inside the bottom of the box.
    if (flags & TextVBottom)
      M = H + LH * lay->descent / lay->lineHeight;
    else if (flags & TextVCenter)
      M = LH * lay->ascent / lay->lineHeight + (H - LH) / 2;
    else
      M = LH * lay->ascent / lay->lineHeight;
    double y = (double)(Y1 - M) / 10;
    double size = (double)m / 10;
    if (rq->out) {
      int cells = rq->combCells;
      if (cells < 1) {
        int64_t offset = flags & TextAlignRight ? W - T : flags & TextAlignCenter ? (W - T) / 2 : 0;
        for (int i = 0; i < n; ++i) lay->adv[(size_t)i] = (double)lay->wt[(size_t)i] / 10;
        emitLineAt(0, n, (double)(offset + X0) / 10, y, size);
      } else {
        double x0 = bounded(rq->x0, maxCoordinate), x1 = bounded(rq->x1, maxCoordinate);
        double cw = (x1 - x0) / cells;
        int64_t s = 0;
        // Alignment moves text shorter than the comb by whole cells, so characters stay centred in
        // their cells.
        if (n < cells) s = flags & TextAlignRight ? cells - n : flags & TextAlignCenter ? (cells - n) / 2 : 0;
        for (int i = 0; i < n; ++i) {
          double advance = (double)lay->wt[(size_t)i] / 10;
          // Five cells over 100 points are 20 wide. Three right-aligned characters start at cell
          // 2, and one of width 6 is placed at 40 + 7 = 47.
          double x = (double)(s + i) * cw + x0 + (cw - advance) * 0.5;
          FontEntry* e = fe->entry(lay->font[(size_t)i]);
          if (lay->font[(size_t)i] != currentFont && e) {
            putName(rq->out, e->resourceName);
            rq->out->printf(" %.2f Tf\n", size);
            currentFont = lay->font[(size_t)i];
          }
          fe->emitRun(e, rq->out, &lay->code[(size_t)i], 1, &advance, x, y);
        }
      }
    }
    *width = (double)T / 10;
    *height = (double)LH / 10;
    return m;
  }

  struct Pass {
    // The last line's own height is not included, so callers add one line height. A line height of
    // 120 at 120 percent spacing gives a step of 144, and three lines measure 120 + 288 = 408.
    int64_t offset = 0;  // vertical offset after the last line
    int64_t widest = 0;
    bool cut = false;
  };

  // Writes text[first..last) as one wrapped line (drawing pass).
  void wrappedLine(int first, int last, bool byWrap, int64_t m, int64_t voffset, int64_t align, Pass* pass) {
    while (last > first && text[last - 1] == ' ') --last;
    int64_t width = 0;
    for (int i = first; i < last; ++i) width += lay->wt[(size_t)i];
    pass->widest = std::max(pass->widest, width);
    for (int i = first; i < last; ++i) lay->adv[(size_t)i] = (double)lay->wt[(size_t)i] / 10;
    int64_t offset = 0;
    if (flags & TextAlignRight) {
      offset = W - width;
    } else if (flags & TextAlignCenter) {
      // Centring and right alignment exclude justification. A line ended by a line break or by the
      // end of the text is not stretched either, as byWrap is false there.
      offset = (W - width) / 2;
    } else if (byWrap && (flags & TextJustify) && W > width) {
      int64_t spaces = 0;
      for (int i = first; i < last; ++i) spaces += text[i] == ' ';
      if (spaces > 0) {
        // The remainder goes out one tenth at a time from the left, so the line fills W exactly:
        // 17 spare over 5 spaces adds 4, 4, 3, 3, 3.
        int64_t spare = W - width, each = spare / spaces, extra = spare % spaces;
        for (int i = first; i < last; ++i) {
          if (text[i] != ' ') continue;
          int64_t add = each + (extra > 0 ? 1 : 0);
          if (extra > 0) --extra;
          lay->adv[(size_t)i] = (double)(lay->wt[(size_t)i] + add) / 10;
        }
      }
    }
    // PDF coordinates grow upwards, so the ascent, the lines above and the vertical alignment are
    // all subtracted from the top.
    double y = (double)(Y1 - m * lay->ascent / 1000 - voffset - align) / 10;
    emitLineAt(first, last, (double)(offset + X0) / 10, y, (double)m / 10);
  }

  // One wrapped pass at size m; writes only when drawing.
  Pass wrapped(int64_t m, bool drawing, int64_t align) {
    ++fe->layoutPasses;
    widthsAt(m);
    int64_t LH = lineHeightAt(m);
    int64_t step = (int64_t)bounded(fe->lineSpacing, 100000) * LH / 100;
    Pass pass;
    // leadingSpace is true at the start of a paragraph, where spaces are kept as indentation.
    // After a wrapped line it is false, and spaces are skipped until the next line opens.
    bool open = false, leadingSpace = true;
    int lineStart = 0;
    int64_t lineWidth = 0;
    for (int i = 0; i < n;) {
      // Measuring passes are not cut, because fitting needs the full height to compare with the
      // box.
      if (drawing && !(flags & TextAllowOverflow) && pass.offset > H) {
        pass.cut = true;
        break;
      }
      unsigned c = text[i];
      if (c == '\r') {
        ++i;
        continue;
      }
      if (c == '\n') {
        if (open && drawing) wrappedLine(lineStart, i, false, m, pass.offset, align, &pass);
        if (open && !drawing) measureLine(lineStart, i, &pass);
        pass.offset += step;
        open = false;
        leadingSpace = true;
        ++i;
        continue;
      }
      if (!open) {
        if (c == ' ' && !leadingSpace) {
          ++i;
          continue;
        }
        // A line takes its first character whatever its width, so a character wider than the box
        // cannot stall the loop.
        open = true;
        leadingSpace = false;
        lineStart = i;
        lineWidth = lay->wt[(size_t)i];
        ++i;
        continue;
      }
      if (lineWidth + lay->wt[(size_t)i] <= W) {
        lineWidth += lay->wt[(size_t)i];
        ++i;
        continue;
      }
      // The break is sought backwards from the character that no longer fits. Without a permitted
      // place the line is cut right before that character.
      int p = -1;
      for (int q = i; q > lineStart && p < 0; --q)
        if ((flags & TextBreakAnywhere) || canBreakBetween(text[q - 1], text[q])) p = q;
      if (p < 0) p = i;
      if (drawing)
        wrappedLine(lineStart, p, true, m, pass.offset, align, &pass);
      else
        measureLine(lineStart, p, &pass);
      pass.offset += step;
      // A space at the break is dropped; another character opens the next line. Scanning resumes
      // after p, so characters between p and the old i are measured again for the new line.
      if (text[p] == ' ') {
        open = false;
      } else {
        lineStart = p;
        lineWidth = lay->wt[(size_t)p];
      }
      i = p + 1;
    }
    if (open && !pass.cut) {
      if (drawing)
        wrappedLine(lineStart, n, false, m, pass.offset, align, &pass);
      else
        measureLine(lineStart, n, &pass);
    }
    return pass;
  }

  void measureLine(int first, int last, Pass* pass) {
    while (last > first && text[last - 1] == ' ') --last;
    int64_t width = 0;
    for (int i = first; i < last; ++i) width += lay->wt[(size_t)i];
    pass->widest = std::max(pass->widest, width);
  }
};

}  // namespace

int FontEmbedder::drawText(DrawTextRequest* rq) {
  layoutPasses = 0;
  // Comes before any font choice, since chooseFonts can pick only from registered entries.
  loadDefaultFonts();
  if (!rq || !rq->text) return 0;
  int n = rq->length;
  if (n < 1) {
    n = 0;
    while (n < INT32_MAX && rq->text[n]) ++n;
  }
  if (n < 1) return 0;
  uint16_t* text = rq->text;
  int flags = rq->flags;
  bool rightToLeft = false;
  for (int i = 0; i < n; ++i) {
    if (text[i] == '\t') text[i] = ' ';
    rightToLeft = rightToLeft || isRightToLeft(text[i]);
  }
  // One right-to-left character is enough to right-align the whole text, in place of centring.
  if (rightToLeft) flags = (flags & ~TextAlignCenter) | TextAlignRight;

  Layout lay;
  lay.font.assign((size_t)n, -1);
  lay.code.assign((size_t)n, 0);
  lay.milli.assign((size_t)n, 0);
  lay.wt.assign((size_t)n, 0);
  lay.adv.assign((size_t)n, 0);
  lay.counts.assign((size_t)entryCount(), 0);
  int main = chooseFonts(this, text, n, &lay.font);
  for (int i = 0; i < n; ++i)
    if (lay.font[(size_t)i] >= 0) ++lay.counts[(size_t)lay.font[(size_t)i]];

  for (int k = 0; k < entryCount(); ++k) {
    if (lay.counts[(size_t)k] == 0) continue;
    FontEntry* e = entries[(size_t)k];
    // The font object is requested before resourceName is used as the key, as the same name is
    // later written by Tf.
    if (rq->fontResources) {
      if (PdfObject* object = e->getFontObject(updater, nullptr)) {
        PdfObject copy;
        rq->fontResources->set(e->resourceName.c_str(), object->copyTo(&copy));
      }
    }
    // The tallest ascent and deepest descent among the fonts in use set one line height for the
    // text, so lines with mixed fonts stay evenly spaced.
    lay.ascent = std::max(lay.ascent, e->ascent());
    lay.descent = std::min(lay.descent, e->descent());
  }
  lay.lineHeight = lay.ascent - lay.descent;
  if (lay.lineHeight <= 0) {
    // Fonts without vertical metrics: the font size is the line height, the text above the
    // baseline.
    lay.ascent = 1000;
    lay.descent = 0;
    lay.lineHeight = 1000;
  }
  if (flags & TextEmLines) {
    // A set leading whatever the fonts' own metrics: text boxes read the same in every font.
    lay.ascent = 800;
    lay.descent = -400;
    lay.lineHeight = 1200;
  }

  for (int i = 0; i < n; ++i) {
    unsigned c = text[i];
    FontEntry* e = entry(lay.font[(size_t)i]);
    if (!e) continue;
    lay.code[(size_t)i] = isBlank(c) ? 0 : e->charCode(c);
    // The answer is unused, but a two-byte font remembers the character. emitLine may ask for the
    // mirrored parenthesis after the font has been written below, and by then its glyph must
    // already be in the subset.
    if (rightToLeft && (c == '(' || c == ')')) e->charCode(oppositeParenthesis(c));
    lay.milli[(size_t)i] = e->charWidth(c);
  }
  // Must follow the loop above, because widths and subsets are built from the characters recorded
  // by charCode. With deferWrite the font is just marked, and writeFonts completes it later.
  if (rq->fontResources) {
    for (int k = 0; k < entryCount(); ++k) {
      FontEntry* e = entries[(size_t)k];
      if (lay.counts[(size_t)k] == 0 || !e->isTwoByte()) continue;
      if (deferWrite) {
        e->pendingWrite = 1;
        continue;
      }
      if (e->cmap)
        e->updateCMapWidths(updater);
      else if (e->isIdentity())
        e->finishIdentityFont(updater);
      e->pendingWrite = 0;
    }
  }

  FontEntry* mainEntry = entry(main);
  int scaling = horizontalScaling(this, mainEntry);
  // The widths follow the Tz operator written below, so breaking and alignment work with what is
  // really shown. Fonts are finished before this and keep their unscaled widths.
  if (scaling != 100)
    for (int i = 0; i < n; ++i) lay.milli[(size_t)i] = (int)((int64_t)lay.milli[(size_t)i] * scaling / 100);

  XBuffer* out = rq->out;
  double x0 = bounded(rq->x0, maxCoordinate), y0 = bounded(rq->y0, maxCoordinate);
  double x1 = bounded(rq->x1, maxCoordinate), y1 = bounded(rq->y1, maxCoordinate);
  if (out) {
    // The saved graphics state confines the clip, scaling, line width and render mode to this
    // text; the closing ET and Q restore it.
    out->putString("q\n");
    if (!(flags & TextNoClip)) {
      out->printf("%.3f %.3f %.3f %.3f re\n", x0, y0, x1 - x0, y1 - y0);
      out->putString("W n\n");
    }
    out->putString("BT\n");
    out->printf("%d Tz\n", scaling);
  }

  Setter set{this, rq, text, n, flags, rightToLeft, &lay, 0, 0, 0, 0};
  // An inverted width counts as 0, while the height is taken as a distance whichever way y0 and y1
  // lie.
  set.W = std::max<int64_t>(0, tenths(x1) - tenths(x0));
  set.H = tenths(y0) - tenths(y1);
  if (set.H < 0) set.H = -set.H;
  set.X0 = tenths(x0);
  set.Y1 = tenths(y1);
  int64_t m = tenths(std::max(0.0, bounded(fontSize, maxFontSize)));

  double width = 0, height = 0;
  bool store = true;
  if (flags & TextSingleLine) {
    m = set.singleLine(m, &width, &height);
  } else {
    int64_t align = 0;
    if (flags & TextFit) {
      // The search runs between 4 points and the requested size, beginning at the latter. Text too
      // tall at 12 points (120) is tried next at (40 + 120) / 2 = 80.
      int64_t lo = std::min<int64_t>(m, 40), hi = std::max<int64_t>(m, 40);
      int64_t total = 0;
      for (int passes = 0; passes < maxFitPasses; ++passes) {
        Setter::Pass p = set.wrapped(m, false, 0);
        total = set.lineHeightAt(m) + p.offset;
        if (hi == lo || total == set.H) break;
        int64_t next;
        if (total < set.H) {
          lo = m;
          next = (hi + m) / 2;
        } else {
          hi = m;
          next = (lo + m) / 2;
          // Reaching the lower bound with text still too tall halves that bound, so the size can
          // drop below 4 points: at 40 the bound becomes 20 and the next try is 30.
          if (next == m && m > 2) {
            lo = m / 2;
            next = (lo + m) / 2;
          }
        }
        if (next == m) break;
        m = next;
      }
      // Vertical alignment uses the space that fitting left over. Without fitting, align stays 0
      // and the text hangs from the top.
      if (total < set.H)
        align = flags & TextVBottom ? set.H - total : flags & TextVCenter ? (set.H - total) / 2 : 0;
    }
    // The last pass is the drawing pass also when only measuring: it cuts at the box bottom.
    Setter::Pass p = set.wrapped(m, true, align);
    width = (double)p.widest / 10;
    height = (double)(set.lineHeightAt(m) + p.offset) / 10;
    store = !p.cut;
  }
  // When the text was cut, the caller's width, height and size keep their former values, though
  // the function still returns 1.
  if (store) {
    if (rq->outWidth) *rq->outWidth = width;
    if (rq->outHeight) *rq->outHeight = height;
    if (rq->outFontSize) *rq->outFontSize = (double)m / 10;
  }
  if (out) out->putString("ET\nQ\n");
  return 1;
}
