// DS strings: the CSS-like property list, its colour forms, the font shorthand, and the
// setters with what they write.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/PtrList.h"
#include "engine/document/appearance/DefaultStyle.h"

namespace {

std::string styleText(ByteString* s) {
  std::string out = s ? std::string(s->data, s->length) : "(null)";
  delete s;
  return out;
}

std::unique_ptr<DefaultStyle> ds(const char* t) {
  ByteString s(t);
  return std::make_unique<DefaultStyle>(&s);
}

// The properties of a written DS, as a set (their order is the map's).
std::set<std::string> written(DefaultStyle* s) {
  std::string all = styleText(s->toString());
  EXPECT_FALSE(all.empty());
  EXPECT_EQ(all.back(), ' ');
  std::set<std::string> parts;
  size_t start = 0;
  all.pop_back();
  while (start <= all.size()) {
    size_t end = all.find("; ", start);
    if (end == std::string::npos) end = all.size();
    parts.insert(all.substr(start, end - start));
    start = end + 2;
  }
  return parts;
}

}  // namespace

TEST(DefaultStyle, ReadsColourFamilySizeAndAlignment) {
  struct Case {
    const char* ds;
    bool color;
    double r, g, b;
    const char* family;
    double size;
    int align;
  } cases[] = {
      {"font: bold 12pt Arial,sans-serif; color:#ff0000", true, 1, 0, 0, "Arial", 12, -1},
      {"font: 9pt Verdana", false, 0, 0, 0, "Verdana", 9, -1},
      // The name keeps its blank, so this is not the color property.
      {"color : red", false, 0, 0, 0, "(null)", 0, -1},
      {"color:rgb(255, 128, 0); text-align:right", true, 1, 128 / 255.0, 0, "(null)", 0, 2},
      {"color:rgb(1,2); text-align:center", false, 0, 0, 0, "(null)", 0, 1},
      {"color:#0000FF; text-align:justify", true, 0, 0, 1, "(null)", 0, -1},
      // font-family and font-size win over the shorthand; quotes stay.
      {"font: 9pt Verdana; font-family:'Times New Roman',serif; font-size:14.5pt", false, 0, 0, 0,
       "'Times New Roman'", 14.5, -1},
      {"font: normal italic 10pt", false, 0, 0, 0, "(null)", 10, -1},
      // The one read last is found first.
      {"text-align:left;text-align:center", false, 0, 0, 0, "(null)", 0, 1},
      // Trailing blanks of a value go; a name without a value is dropped.
      {"  text-align: left   ;font-size", false, 0, 0, 0, "(null)", 0, 0},
      {"", false, 0, 0, 0, "(null)", 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ds);
    auto s = ds(c.ds);
    double r = -7, g = -7, b = -7;
    EXPECT_EQ(s->getColor(&r, &g, &b), c.color);
    if (c.color) {
      EXPECT_NEAR(r, c.r, 1e-9);
      EXPECT_NEAR(g, c.g, 1e-9);
      EXPECT_NEAR(b, c.b, 1e-9);
    } else {
      EXPECT_EQ(r, -7);
    }
    EXPECT_EQ(styleText(s->getFontFamily()), c.family);
    EXPECT_DOUBLE_EQ(s->getFontSize(), c.size);
    EXPECT_EQ(s->getTextAlign(), c.align);
  }
  // Reading a #rrggbb colour upper-cases the stored text.
  auto s = ds("font: bold 12pt Arial,sans-serif; color:#ff0000");
  double r, g, b;
  s->getColor(&r, &g, &b);
  EXPECT_EQ(written(s.get()), (std::set<std::string>{"font:bold 12pt Arial,sans-serif", "color:#FF0000"}));
}

TEST(DefaultStyle, SettersReplaceInPlaceOrAdd) {
  auto s = ds("color:#000000; font-size:9pt");
  s->setColor(1, 0.5, 0);
  s->setFontSize(12);
  s->setTextAlign(7);
  s->setFontFamily("Arial");
  EXPECT_EQ(written(s.get()), (std::set<std::string>{"color:#FF8000", "font-size:12.0pt", "text-align:left",
                                                     "font-family:Arial"}));
  EXPECT_EQ(s->properties.getCount(), 4);
  s->setTextAlign(1);
  EXPECT_EQ(s->getTextAlign(), 1);
  s->setTextAlign(2);
  EXPECT_EQ(s->getTextAlign(), 2);
  // Components outside 0..1 are held to the byte range rather than printing a sign.
  s->setColor(-1, 2, 0.2);
  double r, g, b;
  ASSERT_TRUE(s->getColor(&r, &g, &b));
  EXPECT_EQ(r, 0);
  EXPECT_EQ(g, 1);
  EXPECT_NEAR(b, 51 / 255.0, 1e-9);
  EXPECT_EQ(s->properties.getCount(), 4);

  DefaultStyle empty(nullptr);
  EXPECT_EQ(styleText(empty.toString()), " ");
}

TEST(DefaultStyle, SplitStyleTextKeepsOnlyNonEmptyPieces) {
  struct Case {
    const char* separators;
    const char* text;
    std::vector<std::string> pieces;
  } cases[] = {
      {"rgb(,) ", "rgb(255, 0,12)", {"255", "0", "12"}},
      {" ", "  bold   12pt ", {"bold", "12pt"}},
      {";", "", {}},
      {";", nullptr, {}},
      {",", "abc", {"abc"}},
  };
  for (const Case& c : cases) {
    PtrList* list = splitStyleText(c.separators, c.text);
    std::vector<std::string> got;
    for (int i = 0; i < list->length; ++i) got.push_back(((ByteString*)list->items[i])->data);
    EXPECT_EQ(got, c.pieces);
    deleteStyleTextList(list);
  }
}
