// The bookmark panel's plain rules, built and tested in both builds: the colour cycle of new
// tags, the page that Add tags, the number a new tag's title is made with, the values of the
// tag notifications (code 7) and the row that shows a tag.
#pragma once

#include <cstdint>
#include <vector>

namespace kv::panels {

// The colours new tags take in turn: hue n / 10 at full saturation and half luminance, each
// component truncated, in the system's layout (red in the low byte). Any n is taken modulo 10.
uint32_t tagCycleColor(int n);
// The process-wide cycle: the colour at its counter (0 at start), which then moves on.
uint32_t nextTagCycleColor();
// Where the process-wide cycle stands, and a new place for it (tests).
int tagCyclePosition();
void setTagCyclePosition(int n);

// The first page of the shown spread from the book's spread pages: in the two-page modes (2 and
// 4) page 1 shown alone (first and last 1 in a longer book) stands at the right of the first
// spread, whose left slot, page 0, is empty.
int shownSpreadFirst(int first, int last, int viewMode, int pageCount);
// The page Add tags: the first page of the shown spread, or the page after it when the view
// mode is not single-page (mode 1) and that page exists.
int addTagPage(int spreadFirst, int viewMode, int pageCount);

// The number a new tag's title is formatted with. The label lookup answered labelResult and
// wrote at most length units into label (a zeroed buffer): with a label (labelResult 1 or more)
// its leading digits, 0 when it starts with none; with no label written (no label ranges, an
// empty label, a failed lookup) the page number.
int tagTitleNumber(int page, int labelResult, const wchar_t* label, int length);

// The actions of code 7's value (action << 16 | index, 0xFFFF for no index).
enum TagAction : int {
  kTagGoTo = 0x10,
  kTagAdded = 0x20,
  kTagsDeleted = 0x30,
  kTagChanged = 0x40,
  kTagSelect = 0x50,
  kTagRefill = 0x60,
};
constexpr int kNoTagIndex = 0xFFFF;
// An index outside 0..0xFFFE becomes 0xFFFF.
uint32_t tagNotifyValue(int action, int index);
int tagNotifyAction(uint32_t value);
// 0xFFFF gives -1.
int tagNotifyIndex(uint32_t value);

// One row of the list as the search for a tag's row sees it: its tag (identity only) and the
// tag's page, -1 when the row's tag is no longer the book's.
struct TagRowInfo {
  const void* tag;
  int page;
};
// The row showing the tag; for a null tag the first row whose tag is on the current page; -1
// when none.
int findTagRow(const std::vector<TagRowInfo>& rows, const void* tag, int currentPage);

}  // namespace kv::panels
