// The toolkit gallery's scroll page: a scroll window over a painted 4,000 × 3,000 canvas with
// its own bars; an item window in item mode with separate scroll-bar controls at the bottom
// and right and a companion button at each end of the bottom bar; a virtual-mode item window
// whose data ends where a counter says; a host with clipped labels that shows content-expand
// pop-ups, insertion markers and a drop target. Its status lines show every visible-range
// request, redirected message and drop.
#pragma once

class CFrameWnd;

CFrameWnd* CreateScrollPage(const wchar_t* title);
