/*
 * Works out, from values handed in, the layer's settings, the triggers of a page change and the
 * entries to drop from two maps. The trigger functions share one helper that compares the old and
 * new span, listing pages left before pages reached. Only the two forgetting functions change
 * their caller's data.
 */
#include "layers/link/LinkLayerRules.h"

LinkLayerSettings ReadLinkLayerSettings(const PlayerSettingReader& reader) {
  LinkLayerSettings s;
  if (reader.getInt) {
    const int alpha = reader.getInt("Subtitle.Highlight.Alpha", 80);
    // An alpha outside 0 to 100 is dropped rather than clamped, so the default stays.
    if (alpha >= 0 && alpha <= 100) s.highlightAlpha = alpha;
    s.rateSlow = reader.getInt("Media.Rate.Slow", 80);
    s.rateNormal = reader.getInt("Media.Rate.Normal", 100);
    s.rateFast = reader.getInt("Media.Rate.Fast", 120);
  }
  if (reader.getIntArray) {
    int rgb[3] = {0, 0, 0};
    // A colour with fewer than three stored numbers is ignored whole. Red goes in the low byte:
    // 200, 255, 0 gives 0xFFC8.
    if (reader.getIntArray("Subtitle.Highlight.Color", rgb) == 3) {
      s.highlightColor =
          (unsigned)(rgb[0] & 0xFF) | (unsigned)(rgb[1] & 0xFF) << 8 | (unsigned)(rgb[2] & 0xFF) << 16;
    }
  }
  return s;
}

std::vector<int> PagesLeaving(PageSpan before, PageSpan now) {
  std::vector<int> pages;
  // The length limit bounds the work and the list for a huge span.
  for (int p = before.first; p <= before.last && p - before.first < (1 << 22); ++p) {
    // Page 0 is skipped, so the span 0 0 fires nothing on leaving.
    if (p > 0 && !now.Contains(p)) pages.push_back(p);
  }
  return pages;
}

std::vector<int> PagesComing(PageSpan before, PageSpan now) {
  std::vector<int> pages;
  for (int p = now.first; p <= now.last && p - now.first < (1 << 22); ++p) {
    if (p > 0 && !before.Contains(p)) pages.push_back(p);
  }
  return pages;
}

namespace {

std::vector<PageTrigger> Triggers(PageSpan before, PageSpan now, const char* leave, const char* come) {
  std::vector<PageTrigger> out;
  if (before == now) return out;
  // From pages 2-3 to 3-4, page 2 gets the leave trigger, then page 4 the come trigger; page 3
  // gets none.
  for (int p : PagesLeaving(before, now)) out.push_back({leave, p});
  for (int p : PagesComing(before, now)) out.push_back({come, p});
  return out;
}

}  // namespace

std::vector<PageTrigger> SpreadTriggers(PageSpan before, PageSpan now) {
  return Triggers(before, now, "PC", "PO");
}

std::vector<PageTrigger> VisibleTriggers(PageSpan before, PageSpan now) {
  return Triggers(before, now, "PI", "PV");
}

void ForgetPlayedOnce(std::map<int, int>* playedOnce, PageSpan pages) {
  for (auto it = playedOnce->begin(); it != playedOnce->end();) {
    // Erasing invalidates the iterator, so the loop goes on from the one that erase returns.
    it = pages.Contains(it->second) ? playedOnce->erase(it) : std::next(it);
  }
}

void ForgetMediaRates(std::map<int, int>* mediaRates, PageSpan pages) {
  for (auto it = mediaRates->begin(); it != mediaRates->end();) {
    // Dividing by 1000 recovers the page: 12080 is page 12 at rate 80.
    it = pages.Contains(it->second / 1000) ? mediaRates->erase(it) : std::next(it);
  }
}
