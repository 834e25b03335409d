/*
 * Decides what the page window does from plain numbers and text: scroll limits, zoom and fit,
 * button places, chapter lookup, launch checks and slide show steps. The functions are free, keep
 * no state between calls and may be called in any order. Some results suit others:
 * PackChapterRange builds the words that IsChapterAvailable takes apart, and ReaderInitialFit
 * tests the kind of value ReaderViewerFit returns. Scroll limits, zoom products and button origins
 * are worked out in 64 bits and clamped before they become int again. The path checks share
 * ExtensionOf, so they agree on what an extension is.
 */
#include "reader/rules/PageWindowRules.h"

#include <algorithm>
#include <climits>
#include <cwctype>

namespace kv::reader {

namespace {

// 0 .. size - client when the axis may scroll and the layout is larger, else 0.
int ClampAxis(int64_t position, int64_t size, int64_t client, bool mayScroll) {
  // Leaving here when the layout fits also keeps the upper bound below positive; std::clamp needs
  // a low bound that is not above the high one.
  if (!mayScroll || size <= client) return 0;
  // Position 900 with size 1000 and client 300 ends at 700.
  return static_cast<int>(std::clamp<int64_t>(position, 0, size - client));
}

wchar_t LowerAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c; }

// The extension of the last path element, lower case, with the dot; trailing dots and blanks
// are dropped first, as the shell drops them when it opens the file.
std::wstring ExtensionOf(std::wstring_view path) {
  while (!path.empty() && (path.back() == L'.' || path.back() == L' ')) path.remove_suffix(1);
  const size_t slash = path.find_last_of(L"\\/");
  const std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
  // Just the last path element is searched, so a dot in a folder name does not count, and the last
  // dot wins: "a.b\x.tar.zip" gives ".zip".
  const size_t dot = name.rfind(L'.');
  if (dot == std::wstring_view::npos) return {};
  std::wstring extension(name.substr(dot));
  for (wchar_t& c : extension) c = LowerAscii(c);
  return extension;
}

}  // namespace

ScrollPoint ClampPageWindowScroll(const ScrollLimits& limits, int x, int y) {
  // With a scroll bar, a layout 1001 high in a client of 300 scrolls to 700 at most, not 701.
  const int64_t height = int64_t(limits.layoutHeight) - (limits.scrollBar ? 1 : 0);
  ScrollPoint p;
  p.x = ClampAxis(x, limits.layoutWidth, limits.clientWidth, limits.freeZoom);
  p.y = ClampAxis(y, height, limits.clientHeight, limits.freeZoom || limits.verticalScroll);
  return p;
}

uint32_t PackScrollPosition(int x, int y) {
  // The casts to unsigned make negative values wrap in a defined way: y = -1 is kept as 0xFFFF. x
  // = 5 and y = 2 give 0x00020005.
  return (static_cast<uint32_t>(y) & 0xFFFFu) << 16 | (static_cast<uint32_t>(x) & 0xFFFFu);
}

std::optional<uint32_t> ReaderBackgroundSetting(const std::vector<int>& values) {
  if (values.size() != 3) return std::nullopt;
  const auto byte = [&](size_t i) { return static_cast<uint32_t>(values[i]) & 0xFFu; };
  // {255, 128, 0} gives 0x000080FF.
  return byte(0) | byte(1) << 8 | byte(2) << 16;
}

int ReaderViewerFit(int setting) { return kv::book::documentFitSetting(setting).value_or(-1); }

kv::book::InitialFit ReaderInitialFit(int viewerFit, int viewMode, int initialFitSingle,
                                      int initialFitDouble) {
  if (kv::book::documentFitSetting(viewerFit)) return {viewerFit, 0};
  return kv::book::chooseInitialFit(viewMode, initialFitSingle, initialFitDouble);
}

int ReaderZoomPresetOfCommand(int id) {
  switch (id) {
    case 32773:
      return 25;
    case 32774:
      return 50;
    case 32775:
      return 100;
    case 32776:
      return 125;
    case 32777:
      return 150;
    case 32778:
      return 200;
    case 32785:
      return 400;
    default:
      return 0;
  }
}

RelativeZoom RelativeZoomTo(int preset, int fitWidthZoom, int fitHeightZoom) {
  const int base = std::min(fitWidthZoom, fitHeightZoom);
  // Widened before the multiplication, since preset times base can pass 32 bits; the division cuts
  // toward zero. Fit zooms 120 and 80 give base 80, so preset 150 lands on 120 and runs fit width,
  // while 125 gives 100, a plain zoom.
  const int64_t product = int64_t(preset) * base / 100;
  const int zoom = static_cast<int>(std::clamp<int64_t>(product, INT_MIN, INT_MAX));
  // base equals one of the two fit zooms, so this test must come first; otherwise "100%" would
  // report a width or height fit instead of the page fit.
  if (zoom == base) return {ZoomAction::kFitPage, zoom};
  if (zoom == fitWidthZoom) return {ZoomAction::kFitWidth, zoom};
  if (zoom == fitHeightZoom) return {ZoomAction::kFitHeight, zoom};
  return {ZoomAction::kZoomTo, zoom};
}

int StepScrollSize(int preference) { return preference > 0 ? preference : 10; }

StepScroll StepScrollMove(int id, int step, int layoutWidth, int layoutHeight, int clientWidth,
                          int clientHeight) {
  // Equal sizes count as not larger, the same edge at which OverlayButtonHiddenByLayout hides the
  // step buttons.
  const bool wider = layoutWidth > clientWidth;
  const bool higher = layoutHeight > clientHeight;
  StepScroll move;
  switch (id) {
    case 32780:
      if (wider)
        move.dx = -step;
      else
        move.pageStep = -1;
      break;
    case 32781:
      if (wider)
        move.dx = step;
      else
        move.pageStep = 1;
      break;
    case 32782:
      if (higher)
        move.dy = -step;
      else
        move.pageStep = 1;
      break;
    case 32783:
      if (higher)
        move.dy = step;
      else
        move.pageStep = -1;
      break;
    default:
      break;
  }
  return move;
}

ScrollPoint OverlayButtonOrigin(wchar_t horizontal, wchar_t vertical, const SkinRect& client, int width,
                                int height) {
  const int64_t clientWidth = int64_t(client.right) - client.left;
  const int64_t clientHeight = int64_t(client.bottom) - client.top;
  int64_t x = 0, y = 0;
  switch (horizontal) {
    case L'C':
      // A button wider than the client sticks out on both sides: left 50, client width 100 and
      // button 140 give 50 - 20 = 30.
      x = client.left + (clientWidth - width) / 2;
      break;
    case L'L':
      x = client.left;
      break;
    case L'R':
      x = int64_t(client.right) - width;
      break;
    default:
      break;
  }
  switch (vertical) {
    case L'B':
      y = int64_t(client.bottom) - height;
      break;
    case L'M':
      y = client.top + (clientHeight - height) / 2;
      break;
    case L'T':
      y = client.top;
      break;
    case L'U':
      y = int64_t(client.top) + 120;
      break;
    default:
      break;
  }
  ScrollPoint p;
  p.x = static_cast<int>(std::clamp<int64_t>(x, INT_MIN, INT_MAX));
  p.y = static_cast<int>(std::clamp<int64_t>(y, INT_MIN, INT_MAX));
  return p;
}

bool OverlayButtonHiddenByLayout(int command, int viewMode, int clientWidth, int clientHeight,
                                 int layoutWidth, int layoutHeight) {
  switch (command) {
    case 32771:
    case 32772:
      return kv::book::isContinuousViewMode(viewMode);
    case 32780:
    case 32781:
      return clientWidth >= layoutWidth;
    case 32782:
    case 32783:
      return clientHeight >= layoutHeight;
    default:
      return false;
  }
}

uint32_t PackChapterRange(int firstPage, int lastPage) {
  return (static_cast<uint32_t>(firstPage) & 0xFFFFu) | (static_cast<uint32_t>(lastPage) & 0xFFFFu) << 16;
}

int ReadBase10Prefix(std::wstring_view text) {
  size_t p = 0;
  while (p < text.size() && std::iswspace(text[p])) ++p;
  bool negative = false;
  // Takes one sign at most and steps past it, "+" included; in "--5" the second sign ends the
  // number, which reads as 0.
  if (p < text.size() && (text[p] == L'+' || text[p] == L'-')) negative = text[p++] == L'-';
  int64_t magnitude = 0;
  // Digits stop counting once the magnitude passes 2147483648, so a long run of them cannot
  // overflow 64 bits, and the clamp below saturates the result. That limit is one above INT_MAX so
  // that "-2147483648" is still read exactly.
  for (; p < text.size() && text[p] >= L'0' && text[p] <= L'9'; ++p)
    if (magnitude <= int64_t(INT_MAX) + 1) magnitude = magnitude * 10 + (text[p] - L'0');
  const int64_t value = negative ? -magnitude : magnitude;
  return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

// Blanks and the sign use up part of the 10 characters: "12345678901" reads as 1234567890.
int PageLabelNumber(std::wstring_view label) { return ReadBase10Prefix(label.substr(0, 10)); }

bool IsChapterAvailable(const std::vector<uint32_t>& ranges, int n,
                        const std::function<bool(int)>& folderExists) {
  // Runs backwards with i already lowered inside the body, so the unsigned index does not wrap at
  // 0. The list must be in ascending order of first page for the first match from the end to be
  // the right chapter. With ranges 1-10 and 11-20, page 15 asks for folder 2, while page 25 is
  // past 20 and counts as there.
  for (size_t i = ranges.size(); i-- > 0;) {
    const int first = static_cast<int>(ranges[i] & 0xFFFFu);
    const int last = static_cast<int>(ranges[i] >> 16);
    if (first > n) continue;
    if (last != 0 && last < n) return true;
    // Reached when the last page is 0 (no end given) or not below n. An empty callback counts as
    // no folder.
    return folderExists && folderExists(static_cast<int>(i + 1));
  }
  return true;
}

bool IsRefusedLaunchType(std::wstring_view path) {
  // Entries must be lower case and carry their dot, because they are compared whole with what
  // ExtensionOf returns.
  static const wchar_t* const kRefused[] = {L".exe", L".com", L".bat", L".cmd", L".scr", L".pif",
                                            L".msi", L".js",  L".jse", L".vbs", L".vbe", L".wsf",
                                            L".wsh", L".hta", L".lnk", L".cpl", L".reg", L".ps1"};
  const std::wstring extension = ExtensionOf(path);
  for (const wchar_t* refused : kRefused)
    if (extension == refused) return true;
  return false;
}

bool IsZipPath(std::wstring_view path) { return ExtensionOf(path) == L".zip"; }

int LaunchShowCommand(std::wstring_view path) { return ExtensionOf(path) == L".html" ? 3 : 1; }

NamedAction NamedActionOf(std::string_view name) {
  if (name == "tavro_close_doc") return NamedAction::kCloseDocument;
  if (name == "tavro_reset_page") return NamedAction::kResetPage;
  if (name == "tavro_ktap_open_all") return NamedAction::kKTapOpenAll;
  if (name == "tavro_ktap_close_all") return NamedAction::kKTapCloseAll;
  if (name == "tavro_check_answers") return NamedAction::kCheckAnswers;
  if (name == "tavro_clear_answers") return NamedAction::kClearAnswers;
  return NamedAction::kNone;
}

bool PassesNotificationOn(int code, intptr_t value) {
  switch (code) {
    case 10:
    case 23:
    case 512:
    case 514:
    case 2048:
    case 2049:
    case 2050:
    case 2051:
      return false;
    case 100:
      return value == 100;
    default:
      return true;
  }
}

SlideStep SlideShowStep(bool canGoNext, bool repeat) {
  if (canGoNext) return SlideStep::kNext;
  return repeat ? SlideStep::kFirst : SlideStep::kStop;
}

int SlideShowInterval(int preference) { return preference > 0 ? preference : 5000; }

}  // namespace kv::reader
