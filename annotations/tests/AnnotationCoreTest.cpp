// The common annotation model: defaults, border and line-end styles, moving, and the
// properties a new annotation takes from the stored defaults of its type.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <cwctype>
#include <string>

#include "annotations/AnnotationCore.h"
#include "annotations/AnnotTexts.h"

namespace {

// Classes shaped like the annotation classes that keep a line width, a fill colour or both.
class WithWidth : public AnnotationCore {
public:
  double GetLineWidth() override { return width; }
  void SetLineWidth(double w) override { width = w; }
  int HasLineStyle() override { return 1; }
  double width = 1;
};
class WithWidthAndFill : public WithWidth {
public:
  int HasFillColor() override { return 1; }
};

}  // namespace

TEST(AnnotationCoreTest, NewAnnotationDefaults) {
  const int64_t before = (int64_t)time(nullptr);
  AnnotationCore a;
  const int64_t after = (int64_t)time(nullptr);
  EXPECT_EQ(a.flags, 4u);
  EXPECT_EQ(a.type, 0);
  EXPECT_EQ(a.version, 1);
  EXPECT_EQ(a.page, 0);
  EXPECT_EQ(a.opacity, 100);
  EXPECT_EQ(a.fillColor, -1);
  EXPECT_EQ(a.color, 0);
  for (double v : a.box) EXPECT_EQ(v, 0);
  EXPECT_EQ(a.creationTime, a.modificationTime);
  EXPECT_GE(a.creationTime, before);
  EXPECT_LE(a.creationTime, after);
  EXPECT_EQ(a.borderStyle, 0);
  EXPECT_EQ(a.dashCount, 0);
  EXPECT_EQ(a.linkedDuration, 1);
  EXPECT_EQ(a.objNum, 0);
  EXPECT_FALSE(a.toggleLayer || a.dragDrop || a.posterImages);
  EXPECT_TRUE(a.CanMove());
  EXPECT_FALSE(a.CanResize());
  EXPECT_EQ(a.GetLineWidth(), 0.0);
  EXPECT_EQ(a.GetLineEnding(0), 0);
}

TEST(AnnotationCoreTest, DashStyles) {
  AnnotationCore a;
  for (int style = 1; style <= 6; ++style) {
    a.SetDashStyle(style);
    EXPECT_EQ(a.borderStyle, 1);
    EXPECT_EQ(a.GetDashStyle(), style);
    EXPECT_EQ(a.dashCount, style <= 3 ? 2 : 4);
  }
  a.SetDashStyle(5);
  double lengths[10];
  ASSERT_EQ(a.GetDashArray(lengths), 4);
  EXPECT_EQ(lengths[2], 16);
  // A loaded pattern that no preset has.
  const double loaded[] = {4, 3, 2, 4};
  a.SetDashArray(loaded, 4);
  EXPECT_EQ(a.GetDashStyle(), -1);
  // Solid clears the count but keeps the lengths.
  a.SetDashStyle(0);
  EXPECT_EQ(a.GetDashStyle(), 0);
  EXPECT_EQ(a.borderStyle, 0);
  EXPECT_EQ(a.GetDashArray(lengths), 0);
  EXPECT_EQ(a.dashArray[3], 4);
  // Any other number is solid too.
  for (int style : {-1, 7, 1000}) {
    a.SetDashStyle(3);
    a.SetDashStyle(style);
    EXPECT_EQ(a.GetDashStyle(), 0) << style;
  }
  // SetDashArray clears what lies beyond the new count, and never takes more than ten.
  const double eleven[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  a.SetDashArray(eleven, 11);
  EXPECT_EQ(a.dashCount, 10);
  a.SetDashArray(eleven, 2);
  EXPECT_EQ(a.dashArray[2], 0);
  a.SetDashArray(nullptr, 5);
  EXPECT_EQ(a.dashCount, 0);
}

TEST(AnnotationCoreTest, LineEndings) {
  AnnotationCore a;
  a.SetLineEnding(0, 7);
  a.SetLineEnding(1, 2);
  EXPECT_EQ(a.startLineEnding, L"Circle");
  EXPECT_EQ(a.endLineEnding, L"ClosedArrow");
  // Out of range numbers and sides change nothing.
  a.SetLineEnding(0, 10);
  a.SetLineEnding(0, -1);
  a.SetLineEnding(2, 1);
  a.SetLineEnding(-1, 1);
  EXPECT_EQ(a.startLineEnding, L"Circle");
  EXPECT_EQ(a.endLineEnding, L"ClosedArrow");
  EXPECT_EQ(a.GetLineEnding(2), -1);
  // Loaded names are compared without their letter case; unknown ones read as none.
  struct {
    const wchar_t* name;
    int expected;
  } names[] = {{L"cIRCLE", 7}, {L"ropenarrow", 3}, {L"SLASH", 9}, {L"None", 0}, {L"", 0}, {L"Circles", 0}};
  for (auto& n : names) {
    a.startLineEnding = n.name;
    EXPECT_EQ(a.GetLineEnding(0), n.expected);
  }
  a.SetLineEnding(1, 0);
  EXPECT_EQ(a.endLineEnding, L"");
}

TEST(AnnotationCoreTest, MoveByHonoursReadOnlyAndLocked) {
  struct {
    uint32_t flags;
    int moved;
  } cases[] = {{4, 1}, {0x40, 0}, {0x80, 0}, {0xC4, 0}, {0x02, 1}};
  for (auto& c : cases) {
    AnnotationCore a;
    a.SetBBox(10, 20, 30, 40);
    a.flags = c.flags;
    EXPECT_EQ(a.MoveBy(5, -5), c.moved) << c.flags;
    EXPECT_EQ(a.CanMove(), c.moved == 1);
    EXPECT_EQ(a.box[0], c.moved ? 15 : 10);
    EXPECT_EQ(a.box[3], c.moved ? 35 : 40);
  }
}

TEST(AnnotationCoreTest, BoxIsKeptInOrder) {
  AnnotationCore a;
  a.SetBBox(30, 40, 10, 20);
  double box[4];
  a.GetBBox(box);
  EXPECT_EQ(box[0], 10);
  EXPECT_EQ(box[1], 20);
  EXPECT_EQ(box[2], 30);
  EXPECT_EQ(box[3], 40);
  a.GetInnerRect(box);
  EXPECT_EQ(box[2], 30);
}

// A width passes only between classes that keep one, a fill colour only into a class that has
// one; a dash pattern that is no preset arrives solid.
TEST(AnnotationCoreTest, CopyPropertiesByCapability) {
  WithWidthAndFill rectangle;
  rectangle.color = 0x0000FF;
  rectangle.opacity = 40;
  rectangle.fillColor = 0x00FF00;
  rectangle.width = 3;
  rectangle.SetSubject(L"Rectangle");
  rectangle.SetContents(L"note");
  rectangle.SetDashStyle(4);
  rectangle.SetLineEnding(0, 5);
  rectangle.author = L"Kim";
  rectangle.flags = 0x44;

  struct Case {
    AnnotationCore* target;
    double width;  // -1: the class keeps none
    int32_t fill;
  };
  WithWidth line;
  WithWidthAndFill ellipse;
  AnnotationCore base;
  Case cases[] = {{&line, 3, -1}, {&ellipse, 3, 0x00FF00}, {&base, -1, -1}};
  for (auto& c : cases) {
    EXPECT_EQ(c.target->CopyProperties(&rectangle), 1);
    EXPECT_EQ(c.target->color, 0x0000FF);
    EXPECT_EQ(c.target->opacity, 40);
    EXPECT_EQ(c.target->fillColor, c.fill);
    if (c.width >= 0) {
      EXPECT_EQ(c.target->GetLineWidth(), c.width);
    }
    EXPECT_EQ(c.target->subject, L"Rectangle");
    EXPECT_EQ(c.target->contents, L"note");
    EXPECT_EQ(c.target->GetDashStyle(), 4);
    EXPECT_EQ(c.target->startLineEnding, L"Butt");
    // Not copied: author, flags.
    EXPECT_EQ(c.target->author, L"");
    EXPECT_EQ(c.target->flags, 4u);
  }
  // From a class without a width: the width becomes 0 where one is kept.
  WithWidth target;
  target.CopyProperties(&base);
  EXPECT_EQ(target.GetLineWidth(), 0);
  // A loaded pattern arrives solid.
  const double loaded[] = {5, 1};
  rectangle.SetDashArray(loaded, 2);
  target.CopyProperties(&rectangle);
  EXPECT_EQ(target.GetDashStyle(), 0);
  EXPECT_EQ(target.CopyProperties(nullptr), 1);
}

TEST(AnnotationCoreTest, TextSettersTakeNull) {
  AnnotationCore a;
  a.SetAuthor(L"x");
  a.SetAuthor(nullptr);
  a.SetSubject(nullptr);
  a.SetContents(nullptr);
  a.SetTalkId(nullptr);
  EXPECT_EQ(a.author, L"");
  EXPECT_EQ(a.talkId, L"");
}

TEST(AnnotationCoreTest, AnnotIds) {
  const uint8_t tail[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  const std::wstring id = kv::annot::FormatAnnotId(0x0A0B0C0D, 0xBEEF, 0x0001, tail);
  EXPECT_EQ(id, L"0A0B0C0DBEEF00010123456789ABCDEF");
  ASSERT_EQ(id.size(), 32u);
  for (wchar_t c : id) EXPECT_TRUE((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F'));
  const uint8_t zero[8] = {};
  EXPECT_EQ(kv::annot::FormatAnnotId(0, 0, 0, zero), L"");
  EXPECT_EQ(kv::annot::FormatAnnotId(0xFFFFFFFF, 0, 0, zero), L"FFFFFFFF000000000000000000000000");
}
