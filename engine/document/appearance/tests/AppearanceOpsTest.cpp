// The shared drawing operations: colour operators with lightening and darkening, circles,
// arcs, border operators, line endings and quarter turns, with the text they write and the
// bounds they grow.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/document/appearance/AppearanceOps.h"

namespace {

// Checks the drawing helpers by comparing the operator text they append with exact strings, and
// the bounds they grow with expected boxes. Out gives each check a fresh buffer and turns it into
// a std::string for comparison. Most tests run tables of cases or a few direct calls; the
// quarter-turn test instead parses the written matrix and applies it to the corners of a box.
struct Out {
  ByteString s;
  std::string text() const { return std::string(s.data, s.length); }
};

}  // namespace

// Adjust 1 moves a component halfway to 1, so 0.2 becomes 0.6 and 0.25 becomes 0.625; -1 halves
// it. One, three and four components select gray, RGB and CMYK operators. A fifth component is
// ignored, while two or none write nothing.
TEST(AppearanceOps, ColorOperatorsByComponentCount) {
  struct Case {
    std::vector<double> c;
    bool fill;
    int adjust;
    const char* text;
  } cases[] = {
      {{0.2, 0.4, 0.6}, true, 1, "0.600 0.700 0.800 rg\n"},
      {{0.2, 0.4, 0.6}, false, -1, "0.100 0.200 0.300 RG\n"},
      // CMYK swaps lightening and darkening.
      {{0, 0, 0, 1}, true, 1, "0.000 0.000 0.000 0.500 k\n"},
      {{0, 0, 0, 1}, false, -1, "0.500 0.500 0.500 1.000 K\n"},
      {{0, 0, 0, 1, 9}, false, 0, "0.000 0.000 0.000 1.000 K\n"},
      {{0.25}, true, 0, "0.250 g\n"},
      {{0.25}, false, 1, "0.625 G\n"},
      {{1, 0}, true, 0, ""},
      {{}, true, 0, ""},
  };
  for (const Case& c : cases) {
    Out o;
    appendColorOp(&o.s, c.c.data(), (int)c.c.size(), c.fill, c.adjust);
    EXPECT_EQ(o.text(), c.text);
  }
}

TEST(AppearanceOps, CirclesArcsAndEllipses) {
  Out circle;
  // The curve starts at 10 + 9.5 = 19.50. Control points lie about 0.5523 radii along the tangent,
  // the usual Bezier approximation of a quarter circle: 9.5 * 0.5523 is 5.25, hence 15.25.
  appendCircle(&circle.s, false, 9.5, 10, 10);
  EXPECT_EQ(circle.text(),
            "19.50 10.00 m\n19.50 15.25 15.25 19.50 10.00 19.50 c\n4.75 19.50 0.50 15.25 0.50 10.00 c\n"
            "0.50 4.75 4.75 0.50 10.00 0.50 c\n15.25 0.50 19.50 4.75 19.50 10.00 c\ns\n");
  Out disc;
  appendCircle(&disc.s, true, 1, 0, 0);
  EXPECT_EQ(disc.text().substr(disc.text().size() - 2), "f\n");

  // A half circle of radius 2*sqrt(2) around (10, 10): from (12, 12) over the top to (8, 8).
  Out upper;
  appendUpperLeftArc(&upper.s, 10, 10, 2 * std::sqrt(2.0));
  EXPECT_EQ(upper.text(),
            "12.00 12.00 m\n10.90 13.10 9.10 13.10 8.00 12.00 c\n6.90 10.90 6.90 9.10 8.00 8.00 c\nS\n");
  Out lower;
  // This half starts at (8, 8), where the upper one ended, and returns to (12, 12), so the two
  // together close the circle.
  appendLowerRightArc(&lower.s, 10, 10, 2 * std::sqrt(2.0));
  EXPECT_EQ(lower.text(),
            "8.00 8.00 m\n9.10 6.90 10.90 6.90 12.00 8.00 c\n13.10 9.10 13.10 10.90 12.00 12.00 c\nS\n");

  Out ellipse;
  // The arguments are the centre and the two radii: control offsets are 4 * 0.5523 = 2.21 across
  // and 2 * 0.5523 = 1.10 up.
  appendEllipse(&ellipse.s, true, 0, 0, 4, 2);
  EXPECT_EQ(ellipse.text(),
            "4.00 0.00 m\n4.00 1.10 2.21 2.00 0.00 2.00 c\n-2.21 2.00 -4.00 1.10 -4.00 0.00 c\n"
            "-4.00 -1.10 -2.21 -2.00 0.00 -2.00 c\n2.21 -2.00 4.00 -1.10 4.00 0.00 c\nS\n");
  Out open;
  // With the flag off the path is the same but the final "S\n" is missing, leaving the painting to
  // the caller.
  appendEllipse(&open.s, false, 0, 0, 4, 2);
  EXPECT_EQ(open.text(), ellipse.text().substr(0, ellipse.text().size() - 2));
}

TEST(AppearanceOps, BorderOperators) {
  double dash[] = {3, 1.5};
  Out solid, dashed, none;
  // Style 0 writes the width alone even though a dash array is passed. The two calls after it show
  // that widths 0 and -1 are written as 1, and that a null array with count 0 gives empty
  // brackets.
  appendBorderStyle(&solid.s, 2, 0, dash, 2);
  appendBorderStyle(&dashed.s, 0, 1, dash, 2);
  appendBorderStyle(&none.s, -1, 1, nullptr, 0);
  EXPECT_EQ(solid.text(), "2.00 w\n");
  EXPECT_EQ(dashed.text(), "1.00 w\n[ 3.00 1.50] 0 d\n");
  EXPECT_EQ(none.text(), "1.00 w\n[] 0 d\n");
}

TEST(AppearanceOps, LineEndingsRotateScaleAndGrowTheBounds) {
  struct Case {
    // The ending is drawn at (x0, y0), and (x1, y1) gives the direction. For the arrows of width 2
    // the tip lies one width in, at 52, and the sides are 18 long at 30 degrees: 18 * cos 30 =
    // 15.588 along and 18 * sin 30 = 9 across, which gives 67.588 and 91 to 109.
    double x0, y0, x1, y1;
    const char* name;
    bool fill;
    double width;
    const char* text;
    AnnotBox bounds;  // grown from the box (50, 100)-(50, 100)
  } cases[] = {
      {50,
       100,
       100,
       100,
       "ClosedArrow",
       true,
       2,
       "67.588 109.000 m\n52.000 100.000 l\n67.588 91.000 l\nb\n",
       {50, 91, 67.588, 109}},
      {50,
       100,
       100,
       100,
       "OpenArrow",
       false,
       2,
       "67.588 109.000 m\n52.000 100.000 l\n67.588 91.000 l\nS\n",
       {50, 91, 67.588, 109}},
      // The reversed arrows point the other way.
      {50,
       100,
       100,
       100,
       "RClosedArrow",
       false,
       2,
       "32.412 91.000 m\n48.000 100.000 l\n32.412 109.000 l\ns\n",
       {32.412, 91, 50, 109}},
      // Upwards: the shape turns a quarter.
      {50,
       100,
       50,
       150,
       "OpenArrow",
       false,
       1,
       "45.500 108.794 m\n50.000 101.000 l\n54.500 108.794 l\nS\n",
       {45.5, 100, 54.5, 108.794}},
      {50, 100, 0, 0, "Square", true, 2, "44.000 94.000 12.000 12.000 re\nb\n", {44, 94, 56, 106}},
      // Width 0 counts as 1; the diamond does not turn with the segment.
      {50,
       100,
       0,
       0,
       "Diamond",
       false,
       0,
       "52.793 100.000 m\n50.000 102.793 l\n47.207 100.000 l\n50.000 97.207 l\ns\n",
       {47.2071, 97.2071, 52.7929, 102.7929}},
      {50, 100, 100, 100, "Butt", false, 1, "49.500 97.000 m\n49.500 103.000 l\nS\n", {49.5, 97, 50, 103}},
      {50,
       100,
       100,
       100,
       "Slash",
       false,
       1,
       "45.500 92.206 m\n54.500 107.794 l\nS\n",
       {45.5, 92.2058, 54.5, 107.7942}},
      {50, 100, 100, 100, "None", false, 1, "S\n", {50, 100, 50, 100}},
      {50, 100, 100, 100, "", false, 1, "", {50, 100, 50, 100}},
      {50, 100, 100, 100, nullptr, false, 1, "", {50, 100, 50, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "null");
    Out o;
    // The box starts as the single point (50, 100) for every case because drawLineEnding extends
    // what it is given. That is why xMin stays 50 for an arrow whose own points begin at 52.
    AnnotBox b{50, 100, 50, 100};
    drawLineEnding(&o.s, c.x0, c.y0, c.x1, c.y1, c.name, c.fill, c.width, &b);
    EXPECT_EQ(o.text(), c.text);
    // The expected bounds are typed with at most four decimals, so they are compared with a
    // tolerance.
    EXPECT_NEAR(b.xMin, c.bounds.xMin, 1e-3);
    EXPECT_NEAR(b.yMin, c.bounds.yMin, 1e-3);
    EXPECT_NEAR(b.xMax, c.bounds.xMax, 1e-3);
    EXPECT_NEAR(b.yMax, c.bounds.yMax, 1e-3);
  }
  // The circle is the ellipse of radius 3 widths, painted as asked.
  Out circle;
  AnnotBox b{50, 100, 50, 100};
  drawLineEnding(&circle.s, 50, 100, 0, 0, "Circle", false, 1, &b);
  EXPECT_EQ(circle.text().substr(0, 15), "53.00 100.00 m\n");
  EXPECT_EQ(circle.text().substr(circle.text().size() - 4), "c\ns\n");
  EXPECT_EQ(b.xMin, 47);
  EXPECT_EQ(b.yMax, 103);
}

TEST(AppearanceOps, QuarterTurnsMapTheTurnedBoxOntoTheBox) {
  // The box (10, 20)-(110, 70); the turned space (0, 0)-(w, h) must land exactly on it.
  const double x0 = 10, y0 = 20, x1 = 110, y1 = 70;
  for (int rotation : {90, 180, 270}) {
    Out o;
    ASSERT_TRUE(appendQuarterTurn(&o.s, rotation, x0, y0, x1, y1));
    double m[6];
    // An assertion rather than an expectation: if fewer than six numbers are read, the test stops
    // before using unset elements of m.
    ASSERT_EQ(
        sscanf(o.text().c_str(), "q %lf %lf %lf %lf %lf %lf cm\n", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5]),
        6)
        << o.text();
    // Turns by 90 and 270 swap the sides, so the 100 by 50 box needs a turned space of w = 50 and
    // h = 100; 180 keeps 100 by 50.
    bool sideways = rotation != 180;
    double w = sideways ? y1 - y0 : x1 - x0, h = sideways ? x1 - x0 : y1 - y0;
    double bx0 = 1e9, by0 = 1e9, bx1 = -1e9, by1 = -1e9;
    // An affine map takes a rectangle to a parallelogram, so the extremes of the four mapped
    // corners are the bounds of the whole image.
    for (double px : {0.0, w})
      for (double py : {0.0, h}) {
        double x = m[0] * px + m[2] * py + m[4], y = m[1] * px + m[3] * py + m[5];
        bx0 = std::fmin(bx0, x), by0 = std::fmin(by0, y), bx1 = std::fmax(bx1, x), by1 = std::fmax(by1, y);
      }
    EXPECT_EQ(bx0, x0) << rotation;
    EXPECT_EQ(by0, y0) << rotation;
    EXPECT_EQ(bx1, x1) << rotation;
    EXPECT_EQ(by1, y1) << rotation;
  }
  // Angles are not normalised: -90 and 360 are refused like 45, and a refusal must leave the
  // output empty.
  for (int rotation : {0, -90, 45, 360}) {
    Out o;
    EXPECT_FALSE(appendQuarterTurn(&o.s, rotation, x0, y0, x1, y1));
    EXPECT_EQ(o.text(), "");
  }
}
