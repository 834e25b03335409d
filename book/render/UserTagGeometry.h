#pragma once
#include <vector>

#include "book/render/RenderKeys.h"

// Where the user tags (coloured bookmark tabs) of a book sit around its pages: which pages'
// tags go to which edge of which page in each pass of a paint, and the tab of one tag. Painting
// and hit testing share it, so a tab is found where it was drawn.

// Sides of a page rectangle that carry tabs.
enum UserTagSide { userTagLeft = 0, userTagRight = 1, userTagTop = 2, userTagBottom = 3 };

// The tabs along one side of a page rectangle.
struct UserTagSideGeometry {
  RenderRect pageRect;
  int side = userTagRight;
  int tabSize = 3;          // f: the side of a tab in pixels
  bool continuous = false;  // continuous modes: every tab wide, slots numbered in drawing order
  // Page stacks: how far one page of the stack pushes a tab out (0 without the volume effect),
  // and whether the stacks grow down the page (vertical turning) and the view shows one page.
  float depthPerPage = 0;
  bool verticalTurn = false;
  bool singlePage = false;
};

// The tab of the tag in slot (its index in the tag list in page modes, its place in drawing
// order in continuous modes), pushed out by stackPages pages of the stack; wide for the
// highlighted page (3f deep, 2f of it inside the page). False when the side has no room for one
// slot.
bool UserTagTab(const UserTagSideGeometry& g, int slot, int stackPages, bool wide, RenderRect* tab);

// A spread in a page mode as the tags see it.
struct UserTagSpread {
  int viewMode = 1;  // 1 single page, 2 two pages
  int first = 1;     // mode 1 the current page, mode 2 the spread's first page (0: page 1 alone)
  int pageCount = 0;
  bool startAtLeft = false;
  bool rightToLeft = false;
  bool verticalTurn = false;
  // A running page turn: 0 none, 1 backward, 2 forward.
  int turn = 0;
};

// A run of pages whose tags share a side: group 0 stands at the spread's first page (mode 1: the
// current page), group 1 at the second page.
struct UserTagRun {
  int group = 0;
  int side = userTagRight;
  int first = 1, last = 0;  // pages, within 1..page count; empty when first > last
  int highlighted = -1;
};

// The runs drawn in the pass behind the pages (front false) or in front of them.
std::vector<UserTagRun> UserTagRuns(const UserTagSpread& s, bool front);
// The runs a pointer is tested against, in the order they are searched.
std::vector<UserTagRun> UserTagHitRuns(const UserTagSpread& s);
// How many pages of the stack lie between the page a tag is on and the page of its run.
int UserTagStackPages(const UserTagSpread& s, int group, int tagPage);
