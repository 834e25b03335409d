/*
 * Computes a button's size, arrow rectangle, text, style bits and menu flags, and finds the button
 * under a point, each from the arguments alone. No state is kept between calls, so the functions
 * can run in any order. The style functions return a new value that the caller has to store.
 * Measuring adds in 64 bits and clamps at the end, so huge texts or icons can't overflow.
 */
#include "toolkit/bars/rules/ToolBarButtonRules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kv::toolkit {

namespace {

int BtnClamp(int64_t v) { return int(std::clamp<int64_t>(v, 0, INT32_MAX / 4)); }

}  // namespace

IntSize MeasureBarButton(const BarButtonParts& parts, IntSize sizeDefault) {
  // A shown control keeps its own width but gets at least the default height: 100 by 18 with a
  // default of 23 by 22 gives 100 by 22. No arrow extent is added.
  if (parts.ctrlShown) return {parts.ctrlSize.cx, std::max(parts.ctrlSize.cy, sizeDefault.cy)};
  IntSize size = sizeDefault;
  if (parts.separator) {
    if (parts.horizontal)
      size.cx = kTbSeparatorExtent;
    else
      size.cy = kTbSeparatorExtent;
  } else {
    // Returning here also skips the arrow extent below, so an unregistered command measures at the
    // bare default.
    if (!parts.commandKnown) return sizeDefault;
    int64_t cw = std::max(0, parts.icon.cx), ch = std::max(0, parts.icon.cy);
    if (parts.largeIcon) {
      cw *= 2;
      ch *= 2;
    }
    if (parts.hasText) {
      const int64_t tw = std::max(0, parts.text.cx), th = std::max(0, parts.text.cy);
      if (parts.horizontal) {
        cw += tw + 6;
        ch = std::max(ch, th);
      } else {
        // Along a vertical bar the text's width adds to the height. With a default of 23 by 22, an
        // icon of 16 by 15 and a text of 40 by 13 give 68 by 22 horizontally and 23 by 64 here.
        ch += tw + 3;
        cw = std::max(cw, th);
      }
    }
    size.cx = BtnClamp(std::max<int64_t>(sizeDefault.cx, cw + 6));
    size.cy = BtnClamp(std::max<int64_t>(sizeDefault.cy, ch + 6));
  }
  if (parts.dropDown) {
    if (parts.horizontal)
      size.cx = BtnClamp(int64_t(size.cx) + kTbDropDownExtent);
    else
      size.cy = BtnClamp(int64_t(size.cy) + kTbDropDownExtent);
  }
  return size;
}

std::wstring ButtonTextForMeasure(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L'&') {
      out.push_back(text[i]);
    } else if (i + 1 < text.size() && text[i + 1] == L'&') {
      out.push_back(L'&');
      // Skips the second of the pair, so that it can't mark a mnemonic itself: "&&&x" becomes
      // "&x".
      ++i;
    }
  }
  return out;
}

std::wstring ButtonTextBeforeTab(const std::wstring& text) {
  const size_t tab = text.find(L'\t');
  return tab == std::wstring::npos ? text : text.substr(0, tab);
}

IntRect ButtonDropDownRect(const IntRect& rect, bool horizontalArrow, bool rightToLeft) {
  IntRect r = rect;
  if (horizontalArrow) {
    if (rightToLeft)
      r.right = r.left + kTbDropDownExtent;
    else
      r.left = r.right - kTbDropDownExtent;
  } else {
    r.top = r.bottom - kTbDropDownExtent;
  }
  return r;
}

uint32_t StyleAfterRelease(uint32_t style, bool over) {
  uint32_t out = style & ~uint32_t(kTbbsPressed);
  if (over && !(style & kTbbsDisabled) && (style & kTbbsCheckBox)) {
    // Clearing the third state before the toggle makes a box that was indeterminate and unchecked
    // come out plainly checked.
    out &= ~uint32_t(kTbbsIndeterminate);
    out ^= kTbbsChecked;
  }
  return out;
}

uint32_t StyleWithCheck(uint32_t style, int check) {
  uint32_t out = style & ~uint32_t(kTbbsChecked | kTbbsIndeterminate);
  if (check == 1) out |= kTbbsChecked;
  if (check == 2) out |= kTbbsIndeterminate;
  return out | kTbbsCheckBox;
}

uint32_t StyleWhenTracked(uint32_t style, bool tracked) {
  if (!tracked) return style & ~uint32_t(kTbbsChecked | kTbbsPressed | kTbbsIndeterminate);
  return (style & ~uint32_t(kTbbsChecked | kTbbsIndeterminate)) | kTbbsPressed;
}

int TrackPopupAlignment(BarEdge edge) {
  switch (edge) {
    case BarEdge::kLeft:
      return 1;
    case BarEdge::kRight:
      return 3;
    case BarEdge::kBottom:
      return 6;
    default:
      return 4;
  }
}

BarEdge BarEdgeFromDockBarId(unsigned id) {
  switch (id) {
    case 0xE81C:
      return BarEdge::kLeft;
    case 0xE81D:
      return BarEdge::kRight;
    case 0xE81E:
      return BarEdge::kBottom;
    default:
      return BarEdge::kTop;
  }
}

uint32_t ButtonTrackFlags(int alignment, bool selectAny, bool keyboardOpen, bool extra, bool autoChangeId) {
  uint32_t flags = uint32_t(alignment) | 0x820;
  if (selectAny) flags |= 0x40;
  if (keyboardOpen) flags |= 0x100;
  if (extra) flags |= 0x8000;
  if (autoChangeId) flags |= 0x280;
  return flags;
}

int HitTestCandidates(const std::vector<HitCandidate>& candidates, IntPoint pt, bool nearest,
                      bool dockedHorizontally) {
  for (const HitCandidate& c : candidates)
    if (Contains(c.rect, pt.x, pt.y)) return c.index;
  if (!nearest) return -1;
  int best = -1;
  int64_t bestDistance = 32767;
  bool bestInBand = false;
  for (const HitCandidate& c : candidates) {
    const int64_t dx = int64_t(pt.x) - (int64_t(c.rect.left) + c.rect.right) / 2;
    const int64_t dy = int64_t(pt.y) - (int64_t(c.rect.top) + c.rect.bottom) / 2;
    // The squares are taken in double because far-off coordinates could exceed 64 bits. The
    // fraction is dropped, so centres at the same whole distance tie and the earlier candidate
    // stays.
    const auto distance = int64_t(std::sqrt(double(dx) * double(dx) + double(dy) * double(dy)));
    const bool inBand = dockedHorizontally ? (pt.y >= c.rect.top && pt.y <= c.rect.bottom)
                                           : (pt.x >= c.rect.left && pt.x <= c.rect.right);
    // The first candidate in the band replaces a best outside it, however near that was, and isn't
    // held to the 32767 limit. From then on only others in the band compete.
    if (inBand && !bestInBand) {
      best = c.index;
      bestDistance = distance;
      bestInBand = true;
      continue;
    }
    if (bestInBand && !inBand) continue;
    if (distance < bestDistance) {
      best = c.index;
      bestDistance = distance;
    }
  }
  return best;
}

wchar_t ButtonMnemonic(const std::wstring& text) {
  const size_t amp = text.find(L'&');
  if (amp == std::wstring::npos || amp + 1 >= text.size()) return 0;
  return text[amp + 1];
}

}  // namespace kv::toolkit
