// The toolkit gallery's grid-base page, shared with the tests that drive it: window ids, the
// menu's command ids, places and the status line's form.
#pragma once

namespace gallery::gridbase {

constexpr unsigned kGridId = 0x7401;
// "focus C R | ranges N: l,t-r,b ... | hover F C R | state S" after every change.
constexpr unsigned kStatusId = 0x7402;

// Menu commands: a style bit toggles with kStyleCommand + its bit number, an extended style
// bit with kStyleExCommand + its bit number; the granularity with kGranularityCommand + 0..3.
constexpr unsigned kStyleCommand = 0x7500;
constexpr unsigned kStyleExCommand = 0x7540;
constexpr unsigned kGranularityCommand = 0x7580;

constexpr int kGridLeft = 10, kGridTop = 10, kGridWidth = 780, kGridHeight = 420;
constexpr int kPageWidth = 820, kPageHeight = 560;
constexpr int kColumns = 30, kRows = 200;

}  // namespace gallery::gridbase
