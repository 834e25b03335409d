#include "book/render/UserTagGeometry.h"

#include <algorithm>

bool UserTagTab(const UserTagSideGeometry& g, int slot, int stackPages, bool wide, RenderRect* tab) {
  const long long f = g.tabSize;
  if (f <= 0 || slot < 0 || !tab) return false;
  const RenderRect& r = g.pageRect;
  bool alongY = g.side == userTagLeft || g.side == userTagRight;
  long long length = alongY ? (long long)r.bottom - r.top : (long long)r.right - r.left;
  long long pitch = f + f / 2;
  long long slots = (length - f) / pitch;
  if (slots <= 0) return false;
  long long along = f / 2 + pitch * (slot % slots) + ((slot / slots) % 2 ? 3 * f / 4 : 0);
  // A tag of a page deeper in the stack stands out from the stack's edge: in a horizontal turn
  // the stack grows outward and a third of that downward, in a vertical turn the other way round
  // (a single page's stack grows outward by the whole depth there too).
  float depth = std::max(0, stackPages) * g.depthPerPage;
  float out = depth, down = depth / 3;
  if (g.verticalTurn) out = g.singlePage ? depth : depth / 3, down = depth;
  long long o = (long long)out, d = (long long)down;
  long long inner = wide ? 2 * f : 0;
  long long a0 = (alongY ? r.top : r.left) + along + d, a1 = a0 + f;
  long long c0, c1;  // across the edge
  switch (g.side) {
    case userTagLeft:
      c0 = r.left - f - o, c1 = r.left + inner - o;
      break;
    case userTagRight:
      c0 = r.right - inner + o, c1 = r.right + f + o;
      break;
    case userTagTop:
      c0 = r.top - f - o, c1 = r.top + inner - o;
      break;
    case userTagBottom:
      c0 = r.bottom - inner + o, c1 = r.bottom + f + o;
      break;
    default:
      return false;
  }
  auto clampInt = [](long long v) {
    return (int)std::max<long long>(-0x3FFFFFFF, std::min<long long>(0x3FFFFFFF, v));
  };
  if (alongY)
    *tab = RenderRect{clampInt(c0), clampInt(a0), clampInt(c1), clampInt(a1)};
  else
    *tab = RenderRect{clampInt(a0), clampInt(c0), clampInt(a1), clampInt(c1)};
  return true;
}

namespace {

void addRun(std::vector<UserTagRun>& runs, const UserTagSpread& s, int group, int side, int first, int last,
            int highlighted) {
  UserTagRun run;
  run.group = group, run.side = side;
  run.first = std::max(1, first), run.last = std::min(s.pageCount, last);
  run.highlighted = highlighted;
  if (run.first <= run.last) runs.push_back(run);
}

// Mode 2: the side the first page's tags go to, and the second page's.
void spreadSides(const UserTagSpread& s, int* firstSide, int* secondSide) {
  if (s.verticalTurn) {
    *firstSide = *secondSide = userTagRight;
    return;
  }
  *firstSide = s.rightToLeft ? userTagRight : userTagLeft;
  *secondSide = s.rightToLeft ? userTagLeft : userTagRight;
}

}  // namespace

std::vector<UserTagRun> UserTagRuns(const UserTagSpread& s, bool front) {
  std::vector<UserTagRun> runs;
  const int first = s.first;
  // A running turn carries the tags of the group it lifts: backward the first, forward the second.
  bool keepFirst = s.turn != 1, keepSecond = s.turn != 2;
  if (s.viewMode == 1) {
    if (!front) {
      addRun(runs, s, 0, userTagRight, 1, first - 2, -1);
      addRun(runs, s, 0, userTagRight, first + 1, s.pageCount, -1);
    } else {
      addRun(runs, s, 0, userTagRight, keepFirst ? first - 1 : first, keepSecond ? first : first - 1, first);
    }
  } else if (s.viewMode == 2) {
    int firstSide, secondSide;
    spreadSides(s, &firstSide, &secondSide);
    int sal = s.startAtLeft ? 1 : 0;
    if (!front) {
      addRun(runs, s, 0, firstSide, 1, first - 2 + sal, -1);
      addRun(runs, s, 1, secondSide, first + 3 - sal, s.pageCount, -1);
    } else {
      if (keepFirst) addRun(runs, s, 0, firstSide, first - 1 + sal, first, first);
      if (keepSecond) addRun(runs, s, 1, secondSide, first + 1, first + 2 - sal, first + 1);
    }
  }
  return runs;
}

std::vector<UserTagRun> UserTagHitRuns(const UserTagSpread& s) {
  std::vector<UserTagRun> runs;
  const int first = s.first;
  if (s.viewMode == 1) {
    // The previous page's tab answers over its whole wide area although it is drawn narrow.
    addRun(runs, s, 0, userTagRight, first, s.pageCount, first);
    addRun(runs, s, 0, userTagRight, 1, first - 1, first - 1);
  } else if (s.viewMode == 2) {
    int firstSide, secondSide;
    spreadSides(s, &firstSide, &secondSide);
    addRun(runs, s, 0, firstSide, 1, first, first);
    addRun(runs, s, 1, secondSide, first + 1, s.pageCount, first + 1);
  }
  return runs;
}

int UserTagStackPages(const UserTagSpread& s, int group, int tagPage) {
  int d = 0;
  if (s.viewMode == 1) {
    d = tagPage - s.first;
    if (tagPage < s.first) d += s.pageCount;
  } else if (s.viewMode == 2) {
    d = group == 0 ? s.first - tagPage : tagPage - s.first - 1;
  }
  return std::max(0, d);
}
