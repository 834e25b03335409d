// Which side panels hear which of the book's notification codes, as the panel host forwards
// them, and which codes make the host give the book to its panels again. Plain rules, built and
// tested in both builds.
#pragma once

#include <cstdint>

namespace kv::panels {

// The seven side panels, each opened by its command. Its type is fixed: callers hand over any
// index (-1 for none), which the rules refuse.
enum PanelKind : int {
  kPanelOutline = 0,      // "Contents View"
  kPanelSearch = 1,       // "Search View"
  kPanelThumbnails = 2,   // "Page View"
  kPanelBookmarks = 3,    // "Bookmark"
  kPanelAnnotations = 4,  // "Annotation"
  kPanelAttachments = 5,  // "Attachments"
  kPanelLayers = 6,       // "Layers"
  kPanelCount = 7
};

// The command of each panel and back (-1 for a command of no panel).
int panelCommand(PanelKind kind);
int panelOfCommand(int command);

// The panels (bits 1 << PanelKind) a book code goes to: 1 only while the page strip is visible,
// 2, 4, 5 and 256 to the page strip; 7 to the bookmarks; 11 and 12 to the annotation list; 50 to
// the attachments; 51 (layer states a document action changed) to the layers.
uint32_t panelsForCode(uint32_t code, bool stripVisible);
// Whether the code attaches a book anew: 512, or the end of a download (37 with 0x7FFFFFFF).
bool codeRebindsPanels(uint32_t code, int64_t value);

}  // namespace kv::panels
