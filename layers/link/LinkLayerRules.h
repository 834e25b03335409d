// The link layer's plain rules: the player settings it reads from a document, the page triggers
// that a change of the shown spread or of the visible pages fires, and what a reset of a page
// range forgets of the played-once marks and the media rates.
#pragma once

#include <functional>
#include <map>
#include <vector>

struct LinkLayerSettings {
  unsigned highlightColor = 0xFFC8;  // RGB(200, 255, 0)
  int highlightAlpha = 80;           // percent
  int rateSlow = 80, rateNormal = 100, rateFast = 120;
};

// The document's player settings as the book answers them: an integer with its default, and an
// integer array into three slots (answering how many were stored).
struct PlayerSettingReader {
  std::function<int(const char* key, int defaultValue)> getInt;
  std::function<int(const char* key, int* values)> getIntArray;
};

// The settings of an open document; values out of range keep the defaults.
LinkLayerSettings ReadLinkLayerSettings(const PlayerSettingReader& reader);

struct PageSpan {
  int first = 0, last = 0;  // 0 0: none yet
  bool operator==(const PageSpan& o) const { return first == o.first && last == o.last; }
  bool Contains(int page) const { return first <= page && page <= last; }
};

// The pages of before (above 0) that now does not hold, in order: they get "PC" or "PI".
std::vector<int> PagesLeaving(PageSpan before, PageSpan now);
// The pages of now that before did not hold: they get "PO" or "PV".
std::vector<int> PagesComing(PageSpan before, PageSpan now);

// One trigger to fire: its name and page.
struct PageTrigger {
  const char* name;
  int page;
};
// The triggers of a change of the shown spread ("PC" then "PO") or of the visible range ("PI"
// then "PV"); none when nothing changed.
std::vector<PageTrigger> SpreadTriggers(PageSpan before, PageSpan now);
std::vector<PageTrigger> VisibleTriggers(PageSpan before, PageSpan now);

// A reset of the pages first..last: the played-once marks (media -> page) of those pages and
// the rates (media -> page * 1000 + rate) set on them are forgotten.
void ForgetPlayedOnce(std::map<int, int>* playedOnce, PageSpan pages);
void ForgetMediaRates(std::map<int, int>* mediaRates, PageSpan pages);
