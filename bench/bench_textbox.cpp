// The text boxes' content model (natively): a character typed into the middle of a
// 2,000-character paragraph, re-laid out alone, beside laying the whole text out again; laying
// out 10,000 characters of words; and the measurer's questions for 10,000 Hangul characters.
// Widths come from FreeType over NanumGothic when fonts-nanum is installed, else from the
// fixed-width stand-in. Targets: under 1 ms a keystroke, under 20 ms the 10,000 characters,
// one question per distinct character.
//
// usage: bench_textbox [--reps N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "layers/textbox/TB_FreeTypeMeasurer.h"
#include "layers/textbox/TB_Text.h"

namespace {

std::u16string words(int n) {
  static const char16_t* const list[] = {u"form", u"field", u"value,", u"text", u"(box)", u"line", u"wrap"};
  std::u16string s;
  for (int i = 0; (int)s.size() < n; ++i) {
    s += list[i % 7];
    s += u' ';
  }
  s.resize(n);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  int reps = 200;
  for (int i = 1; i + 1 < argc; ++i)
    if (!strcmp(argv[i], "--reps")) reps = atoi(argv[i + 1]);
  TB_FreeTypeMeasurer freetype("/usr/share/fonts/truetype/nanum/NanumGothic.ttf");
  TB_FixedMeasurer fixed;
  TB_Measurer* m = freetype.IsOpen() ? (TB_Measurer*)&freetype : &fixed;
  printf("measurer: %s\n", freetype.IsOpen() ? "FreeType, NanumGothic" : "fixed width");
  TB_FontDesc font;
  font.height = -120;

  // A keystroke: the paragraph alone against the whole text (ten such paragraphs).
  std::u16string para = words(2000), text;
  for (int i = 0; i < 10; ++i) text += para + u"\n";
  TB_Text t(m, 0, &font, 0, 0, 4000, 1 << 30);
  t.SetText(text);
  std::vector<double> typed, full;
  int partialCodes = 0;
  for (int r = 0; r < reps; ++r) {
    int at = 5 * 2001 + 1000;
    auto t0 = std::chrono::steady_clock::now();
    int code = t.InsertChar(at, u'x');
    typed.push_back(Ms(t0));
    partialCodes += code != TB_CHANGED_ALL;
    t.DeleteChar(at);
    t0 = std::chrono::steady_clock::now();
    t.Layout();
    full.push_back(Ms(t0));
  }
  double k = Median(typed), f = Median(full);
  printf(
      "typed character in a 2,000-character paragraph: %.3f ms (target 1 ms; %d of %d re-laid out one "
      "paragraph)\n",
      k, partialCodes, reps);
  printf("whole 20,000-character text laid out again: %.3f ms (ratio keystroke/full %.3f)\n", f, k / f);

  // 10,000 characters from scratch, measuring included.
  std::vector<double> setText;
  std::u16string ten = words(10000);
  for (int r = 0; r < reps / 10 + 1; ++r) {
    TB_Text fresh(m, 0, &font, 0, 0, 4000, 1 << 30);
    auto t0 = std::chrono::steady_clock::now();
    fresh.SetText(ten);
    setText.push_back(Ms(t0));
  }
  printf("10,000 characters measured and laid out: %.3f ms (target 20 ms, ratio %.3f)\n", Median(setText),
         Median(setText) / 20);
  {
    TB_Text fitted(m, TBF_FIT, &font, 0, 0, 4000, 3000);
    auto t0 = std::chrono::steady_clock::now();
    fitted.SetText(ten);
    printf("10,000 characters fitted into a box by bisection: %.3f ms (size %d)\n", Ms(t0), fitted.size);
  }

  // Hangul: one question per distinct character.
  std::u16string hangul;
  for (int i = 0; i < 10000; ++i) hangul.push_back((char16_t)(0xAC00 + (i * 7) % 2350));
  int before = freetype.IsOpen() ? freetype.calls : fixed.calls;
  TB_Text h(m, 0, &font, 0, 0, 4000, 1 << 30);
  int afterFont = freetype.IsOpen() ? freetype.calls : fixed.calls;
  auto t0 = std::chrono::steady_clock::now();
  h.SetText(hangul);
  double hm = Ms(t0);
  int asked = (freetype.IsOpen() ? freetype.calls : fixed.calls) - afterFont;
  (void)before;
  printf("10,000 Hangul characters: %.3f ms, %d width questions for 2,350 distinct characters\n", hm, asked);
  return asked == 2350 ? 0 : 1;
}
