// The interface font under Wine, whose prefix has no "Segoe UI": the stock GUI font's face at
// height -12 and weight 400.
#include <gtest/gtest.h>
#include <windows.h>

#include "app/QuorrelApp.h"
#include "shell/WindowHelpers.h"

TEST(InterfaceFont, WithoutSegoeUiTheStockGuiFont) {
  ASSERT_FALSE(FindFontFamily(L"Segoe UI", nullptr));
  LOGFONTW stock = {};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(stock), &stock);
  const LOGFONTW font = InterfaceLogFont();
  EXPECT_STREQ(font.lfFaceName, stock.lfFaceName);
  EXPECT_EQ(font.lfHeight, -12);
  EXPECT_EQ(font.lfWeight, 400);
  EXPECT_EQ(font.lfItalic, 0);
}
