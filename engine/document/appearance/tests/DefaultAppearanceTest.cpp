// DA strings: tokens, the operators found, sizes made whole, colours in every operator form,
// and the rewriting setters.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/base/ByteString.h"
#include "engine/document/appearance/DefaultAppearance.h"

namespace {

std::string text(ByteString* s) {
  std::string out = s ? std::string(s->data, s->length) : "(null)";
  delete s;
  return out;
}

std::unique_ptr<DefaultAppearance> da(const char* t) {
  if (!t) return std::make_unique<DefaultAppearance>(nullptr);
  ByteString s(t);
  return std::make_unique<DefaultAppearance>(&s);
}

}  // namespace

TEST(DefaultAppearance, ReadsSizeNameAndColoursInEveryOperatorForm) {
  struct Case {
    const char* da;
    double size;
    const char* name;
    bool fill;
    double r, g, b;
    bool stroke;
    double sr, sg, sb;
    const char* written;
  } cases[] = {
      // The size becomes a whole number at once and stays so in the text.
      {"0 0 1 rg /Helv 9.6 Tf", 10, "Helv", true, 0, 0, 1, false, 0, 0, 0, "0 0 1 rg /Helv 10 Tf "},
      // Gray fill, read for all three components (stroke too: there is no RG).
      {"/Helv 12 Tf 0 g", 12, "Helv", true, 0, 0, 0, true, 0, 0, 0, "/Helv 12 Tf 0 g "},
      // A g among the first three tokens is not seen.
      {"1 g /Helv 12 Tf", 12, "Helv", false, 0, 0, 0, false, 0, 0, 0, "1 g /Helv 12 Tf "},
      // Without rg, the RG operands stand for the fill as well.
      {"/Helv 12 Tf 1 0 0 RG", 12, "Helv", true, 1, 0, 0, true, 1, 0, 0, "/Helv 12 Tf 1 0 0 RG "},
      // The last of each operator wins (only its size is made whole); k and K are not known.
      {"0 0 0 1 k 1 0 0 rg 0 1 0 rg /F1 8.4 Tf /ZaDb 7.2 Tf 0 0 1 RG", 7, "ZaDb", true, 0, 1, 0, true, 0, 0,
       1, "0 0 0 1 k 1 0 0 rg 0 1 0 rg /F1 8.4 Tf /ZaDb 7 Tf 0 0 1 RG "},
      // The font name is the token without its first character, whatever it is.
      {"Helv 12 Tf", 12, "elv", false, 0, 0, 0, false, 0, 0, 0, "Helv 12 Tf "},
      // Malformed operands read as 0; a token is everything up to white space.
      {"/F1(x) abc Tf x 0.5y z rg", 0, "F1(x)", true, 0, 0.5, 0, false, 0, 0, 0, "/F1(x) 0 Tf x 0.5y z rg "},
      {"", 0, "(null)", false, 0, 0, 0, false, 0, 0, 0, ""},
      {nullptr, 0, "(null)", false, 0, 0, 0, false, 0, 0, 0, ""},
      // A hostile size is held to int range instead of overflowing the conversion.
      {"/Helv 1e300 Tf", 2147483647, "Helv", false, 0, 0, 0, false, 0, 0, 0, "/Helv 2147483647 Tf "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.da ? c.da : "null");
    auto a = da(c.da);
    EXPECT_DOUBLE_EQ(a->getFontSize(), c.size);
    EXPECT_EQ(text(a->getFontName()), c.name);
    double r = -7, g = -7, b = -7;
    EXPECT_EQ(a->getFillColor(&r, &g, &b), c.fill);
    if (c.fill) {
      EXPECT_DOUBLE_EQ(r, c.r);
      EXPECT_DOUBLE_EQ(g, c.g);
      EXPECT_DOUBLE_EQ(b, c.b);
    } else {
      EXPECT_EQ(r, -7);  // outputs untouched when nothing is found
    }
    r = g = b = -7;
    EXPECT_EQ(a->getStrokeColor(&r, &g, &b), c.stroke);
    if (c.stroke) {
      EXPECT_DOUBLE_EQ(r, c.sr);
      EXPECT_DOUBLE_EQ(g, c.sg);
      EXPECT_DOUBLE_EQ(b, c.sb);
    }
    EXPECT_EQ(text(a->toString()), c.written);
  }
}

TEST(DefaultAppearance, SettersRewriteInPlaceOrAppend) {
  struct Case {
    const char* da;
    void (*edit)(DefaultAppearance*);
    const char* written;
  } cases[] = {
      {"0 g", [](DefaultAppearance* a) { a->setFontSize(11.4); }, "0 g /Helv 11 Tf "},
      {"/Helv 12 Tf 0 g", [](DefaultAppearance* a) { a->setFontSize(12.6); }, "/Helv 13 Tf 0 g "},
      {"/Helv 12 Tf", [](DefaultAppearance* a) { a->setFillColor(1, 0.5, 0); }, "/Helv 12 Tf 1 0.500 0 rg "},
      {"0 0 1 rg /Helv 9 Tf", [](DefaultAppearance* a) { a->setFillColor(0.25, 1, 0); },
       "0.250 1 0 rg /Helv 9 Tf "},
      // The RG operands stand for the fill, so the fill setter rewrites them.
      {"/Helv 12 Tf 1 0 0 RG", [](DefaultAppearance* a) { a->setFillColor(0, 0, 1); },
       "/Helv 12 Tf 0 0 1 RG "},
      {"/Helv 12 Tf 0 g", [](DefaultAppearance* a) { a->setStrokeColor(1, 0, 0); },
       "/Helv 12 Tf 0 g 1 0 0 RG "},
      // An invalid colour is written as it is (the free-text editor relies on that).
      {"", [](DefaultAppearance* a) { a->setFillColor(-1, 0, 0); }, "-1.000 0 0 rg "},
      {"0 g", [](DefaultAppearance* a) { a->setFontName("Cour"); }, "0 g /Cour 10 Tf "},
      {"/Helv 12 Tf", [](DefaultAppearance* a) { a->setFontName("/TiRo"); }, "/TiRo 12 Tf "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.da);
    auto a = da(c.da);
    c.edit(a.get());
    EXPECT_EQ(text(a->toString()), c.written);
    // What was written reads back the same way.
    ByteString again(c.written);
    DefaultAppearance b(&again);
    EXPECT_EQ(text(b.toString()), c.written);
  }
  auto a = da("0 g");
  a->setFontSize(9);
  a->setFillColor(1, 0, 0);
  double r, g, b;
  ASSERT_TRUE(a->getFillColor(&r, &g, &b));
  EXPECT_EQ(r, 1);
  EXPECT_EQ(a->getFontSize(), 9);
  EXPECT_EQ(text(a->getFontName()), "Helv");
}
