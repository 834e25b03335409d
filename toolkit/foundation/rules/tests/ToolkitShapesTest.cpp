#include "toolkit/foundation/rules/ToolkitShapes.h"

#include <gtest/gtest.h>

namespace kv::toolkit {
namespace {

TEST(ToolkitShapes, MarkerAndCornerShapesHaveTheSizesThePopupPlacesThemBy) {
  struct Case {
    int number, width, height;
  };
  const Case cases[] = {{26, 12, 11}, {27, 12, 11}, {28, 11, 12}, {29, 11, 12},
                        {30, 12, 12}, {31, 12, 12}, {32, 12, 12}, {33, 12, 12}};
  for (const auto& c : cases) {
    const CSolPaintManagerGlyph* g = GetToolkitShape(c.number);
    ASSERT_NE(g, nullptr) << c.number;
    EXPECT_EQ(g->GetWidth(), c.width) << c.number;
    EXPECT_EQ(g->GetHeight(), c.height) << c.number;
  }
  EXPECT_EQ(GetToolkitShape(25), nullptr);
  EXPECT_EQ(GetToolkitShape(34), nullptr);
  // Each arrow head is widest at its outer end; each corner mark bends towards the outer
  // corner of its cell and leaves the item's corner free.
  EXPECT_EQ(GetToolkitShape(27)->GetColorIndex(0, 0), 1u);
  EXPECT_EQ(GetToolkitShape(27)->GetColorIndex(0, 10), 0u);
  EXPECT_EQ(GetToolkitShape(26)->GetColorIndex(0, 10), 1u);
  EXPECT_EQ(GetToolkitShape(29)->GetColorIndex(0, 0), 1u);
  EXPECT_EQ(GetToolkitShape(28)->GetColorIndex(10, 0), 1u);
  EXPECT_EQ(GetToolkitShape(28)->GetColorIndex(0, 0), 0u);
  EXPECT_EQ(GetToolkitShape(32)->GetColorIndex(2, 2), 1u);
  EXPECT_EQ(GetToolkitShape(32)->GetColorIndex(11, 11), 0u);
  EXPECT_EQ(GetToolkitShape(30)->GetColorIndex(9, 9), 1u);
  EXPECT_EQ(GetToolkitShape(31)->GetColorIndex(2, 9), 1u);
  EXPECT_EQ(GetToolkitShape(33)->GetColorIndex(9, 2), 1u);
}

}  // namespace
}  // namespace kv::toolkit
