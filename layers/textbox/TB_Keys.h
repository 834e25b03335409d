// The virtual-key codes the text boxes' rules look at (the values of the Windows headers, which
// the portable rules do not include).
#pragma once

enum {
  TB_VK_BACK = 0x08,
  TB_VK_TAB = 0x09,
  TB_VK_RETURN = 0x0D,
  TB_VK_ESCAPE = 0x1B,
  TB_VK_SPACE = 0x20,
  TB_VK_PRIOR = 0x21,
  TB_VK_END = 0x23,
  TB_VK_HOME = 0x24,
  TB_VK_LEFT = 0x25,
  TB_VK_UP = 0x26,
  TB_VK_RIGHT = 0x27,
  TB_VK_DOWN = 0x28,
  TB_VK_INSERT = 0x2D,
  TB_VK_DELETE = 0x2E,
};
