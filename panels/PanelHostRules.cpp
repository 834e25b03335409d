/*
 * Maps panel kinds to command ids and back through one table, and turns numeric codes into a set
 * of panels in which bit n stands for kind n.
 */
#include "panels/PanelHostRules.h"

namespace kv::panels {

namespace {
// Indexed by PanelKind, so the order must follow that enum.
const int kCommands[kPanelCount] = {23368, 23341, 32864, 32892, 33157, 33290, 33327};
}

int panelCommand(PanelKind kind) { return kind >= 0 && kind < kPanelCount ? kCommands[kind] : -1; }

// Answers -1 for a command outside the table.
int panelOfCommand(int command) {
  for (int i = 0; i < kPanelCount; ++i)
    if (kCommands[i] == command) return i;
  return -1;
}

uint32_t panelsForCode(uint32_t code, bool stripVisible) {
  switch (code) {
    case 1:
      return stripVisible ? 1u << kPanelThumbnails : 0;
    case 2:
    case 4:
    case 5:
    case 256:
      return 1u << kPanelThumbnails;
    case 7:
      return 1u << kPanelBookmarks;
    case 11:
    case 12:
      return 1u << kPanelAnnotations;
    case 50:
      return 1u << kPanelAttachments;
    case 51:
      return 1u << kPanelLayers;
    default:
      return 0;
  }
}

bool codeRebindsPanels(uint32_t code, int64_t value) {
  return code == 512 || (code == 37 && value == 0x7FFFFFFF);
}

}  // namespace kv::panels
