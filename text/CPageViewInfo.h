// One saved view: the record of a user tag (a coloured bookmark on a page), of the view
// history and of a view the host is asked to restore. A tag made in the bookmark panel fills
// only page, title and colour; the main view fills every field for its history. The owners
// delete these records through the virtual destructor, so views that keep more derive from it.
#pragma once

#include <string>

class CPageViewInfo {
public:
  CPageViewInfo() = default;
  virtual ~CPageViewInfo() = default;

  static CPageViewInfo* Create() { return new CPageViewInfo; }
  // A null text sets an empty title.
  void SetTitle(const wchar_t* text) { title = text ? text : L""; }

  std::wstring title;  // UTF-16 units (one per wchar_t in both builds)
  int windowCx = 0;    // the view window's client size, pixels
  int windowCy = 0;
  int scrollX = 0;  // document pixels at the top-left
  int scrollY = 0;
  float centerX = 0;  // a point of the page the view shows, in its PDF units
  float centerY = 0;
  int zoom = 100;    // percent
  int zoomMode = 0;  // 0 explicit zoom, 1 page, 2 width, 3 height, 4 one page of a spread
  int rotation = 0;  // degrees
  int page = 0;      // 1-based; 0 none
  int viewMode = 0;  // 1 to 4; 0 none
  // The colour of the tag's tab (blue << 16 | green << 8 | red).
  unsigned int tagColor = 255;

  // The history's own: the page the centre point lies on, when the view showed another page
  // at its top-left than the current one (0: the record's page).
  int pointPage = 0;
};
