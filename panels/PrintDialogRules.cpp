/*
 * Turns typed page text into page pairs, answers questions about the selection those pairs make,
 * words a printer's status, packs printer names into one block and places a page on a preview
 * sheet. Typed text enters through parsePageRanges, which reads each number by way of pageTextKey
 * and the caller's lookup. The flat vector it fills is then walked two entries at a time by the
 * formatting, counting, sequence and clipping functions. Nothing is kept between calls, and
 * functions that fill a caller's output clear it first.
 */
#include "panels/PrintDialogRules.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace kv::panels {

namespace {

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

std::wstring dropLeadingBlanks(const std::wstring& text) {
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  return text.substr(i);
}

// Empty text answers 0 before any lookup is asked; parsePageRanges relies on this for an open
// start or a missing end. Without a lookup the key's leading digits are the page, so "12 (34)"
// gives 12.
int lookupPage(const std::wstring& text, const PageLookup& lookup) {
  if (text.empty()) return 0;
  const std::wstring key = pageTextKey(text);
  return lookup ? lookup(key) : leadingPageNumber(key);
}

std::wstring pairText(int from, int to) {
  // Two ints take at most 11 characters each, so with the dash and the terminator 32 is enough.
  wchar_t buffer[32];
  if (from < to)
    std::swprintf(buffer, 32, L"%d-%d", from, to);
  else
    std::swprintf(buffer, 32, L"%d", from);
  return buffer;
}

// The fallback stands in when the string table has no text for id, so a set flag of the table is
// still worded.
struct StatusEntry {
  uint32_t flag;
  int id;
  const wchar_t* fallback;
};

// In the order their texts are joined.
constexpr StatusEntry kStatus[] = {
    {0x200, 4001, L"사용 중"},
    {0x400000, 4002, L"프린터 문이 열림"},
    {0x2, 4003, L"프린터 오류"},
    {0x8000, 4004, L"초기화 중"},
    {0x100, 4005, L"입/출력 중"},
    {0x20, 4006, L"수동 피드 상태"},
    {0x40000, 4007, L"토너가 없음"},
    {0x1000, 4008, L"사용할 수 없음"},
    {0x80, 4009, L"오프라인 상태"},
    {0x200000, 4010, L"메모리 부족"},
    {0x800, 4011, L"출력 빈이 가득참"},
    {0x80000, 4012, L"현재 페이지를 인쇄할 수없음"},
    {0x8, 4013, L"용지 걸림"},
    {0x10, 4014, L"용지 부족"},
    {0x40, 4015, L"용지 문제"},
    {0x1, 4016, L"일시 중지됨"},
    {0x4, 4017, L"프린터 삭제중"},
    {0x1000000, 4018, L"전원 절약 모드"},
    {0x400, 4019, L"인쇄중"},
    {0x4000, 4020, L"인쇄 작업 처리중"},
    {0x800000, 4021, L"알수 없는 상태"},
    {0x20000, 4022, L"토너 부족"},
    {0x100000, 4023, L"사용자 조치 필요한 오류"},
    {0x2000, 4024, L"프린터 대기중"},
    {0x10000, 4025, L"워밍웝 상태"},
};

std::wstring textOr(const StringLookup& text, int id, const wchar_t* fallback) {
  std::wstring s = text ? text(id) : std::wstring();
  return s.empty() ? std::wstring(fallback) : s;
}

}  // namespace

std::wstring pageTextKey(const std::wstring& text) {
  std::wstring t = dropLeadingBlanks(text);
  // The last "(" is the one cut at, so a label with its own parentheses keeps them: "A(1) (5)"
  // becomes "A(1) ".
  const size_t paren = t.rfind(L'(');
  if (paren != std::wstring::npos) {
    // A "(" in first place stays, as cutting there would leave an empty key.
    if (paren > 0) t.resize(paren);
  } else {
    // Looked at only when there is no "(": "3/10" becomes "3".
    const size_t slash = t.find(L'/');
    if (slash != std::wstring::npos && slash > 0) t.resize(slash);
  }
  return dropLeadingBlanks(t);
}

int leadingPageNumber(const std::wstring& key) {
  size_t i = 0;
  while (i < key.size() && isBlank(key[i])) ++i;
  long long n = 0;
  bool any = false;
  for (; i < key.size() && key[i] >= L'0' && key[i] <= L'9'; ++i) {
    any = true;
    // Capping at each digit, not at the end, keeps the next multiplication small, so a long run of
    // digits cannot overflow the 64-bit value either.
    n = std::min<long long>(n * 10 + (key[i] - L'0'), INT_MAX);
  }
  // A key without digits and the key "0" both give 0, and callers take either as no page.
  return any ? static_cast<int>(n) : 0;
}

bool parsePageRanges(const std::wstring& text, int pageCount, const PageLookup& lookup, PagePairs* pairs,
                     std::wstring* normalised) {
  pairs->clear();
  normalised->clear();
  // Blanks go from inside the text too, so "1 2" is read as 12 and labels reach the lookup without
  // their spaces.
  std::wstring t;
  for (wchar_t c : text)
    if (!isBlank(c)) t += c;
  // After this trim "-5" means page 5 alone and "3-" means page 3. "~" is not trimmed, so "~5"
  // keeps its open start and runs from page 1 to 5.
  size_t b = 0, e = t.size();
  while (b < e && (t[b] == L',' || t[b] == L'-')) ++b;
  while (e > b && (t[e - 1] == L',' || t[e - 1] == L'-')) --e;
  t = t.substr(b, e - b);
  // No page can be chosen in a document without pages.
  if (pageCount < 1) return false;
  const int count = pageCount;
  size_t pos = 0;
  while (pos < t.size()) {
    size_t comma = t.find(L',', pos);
    if (comma == std::wstring::npos) comma = t.size();
    const std::wstring token = t.substr(pos, comma - pos);
    // After the last token this lies beyond the end of the text, which ends the loop.
    pos = comma + 1;
    if (token.empty()) continue;
    const size_t dash = token.find_first_of(L"-~");
    // Without a separator dash is npos and the whole token is the start.
    const std::wstring startText = token.substr(0, dash);
    const std::wstring endText = dash == std::wstring::npos ? std::wstring() : token.substr(dash + 1);
    const int start = lookupPage(startText, lookup);
    // A start that names no page and is no number ("abc", a label the document lacks) chooses
    // nothing: taken as page 1 it would print a page nobody asked for.
    if (start < 1 && !startText.empty() && startText.find_first_of(L"0123456789") == std::wstring::npos)
      continue;
    const int end = lookupPage(endText, lookup);
    // An open start and a number below 1 both begin at page 1, so "0-3" gives 1-3.
    const int from = start < 1 ? 1 : std::min(start, count);
    // A missing end is 0 and so falls below from, which makes a single page. With 10 pages, "8-20"
    // gives 8-10, "8-3" gives 8 and "15" gives 10.
    const int to = end < from ? from : std::min(end, count);
    if (!normalised->empty()) *normalised += L',';
    *normalised += pairText(from, to);
    pairs->push_back(from);
    pairs->push_back(to);
  }
  return !pairs->empty();
}

std::wstring formatPageRanges(const PagePairs& pairs) {
  std::wstring out;
  // Testing i + 1 skips an unpaired last entry instead of reading past the end; the other walks
  // over pairs do the same.
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    if (!out.empty()) out += L',';
    out += pairText(pairs[i], pairs[i + 1]);
  }
  return out;
}

// Sizes are worked out in 64 bits and the sum is capped at INT_MAX; a pair whose end lies before
// its start counts as zero pages.
int totalSelectedPages(const PagePairs& pairs) {
  long long total = 0;
  for (size_t i = 0; i + 1 < pairs.size(); i += 2)
    total += std::max(0LL, (long long)pairs[i + 1] - pairs[i] + 1);
  return static_cast<int>(std::min<long long>(total, INT_MAX));
}

// Takes off the size of each pair passed until the rest falls inside one. For pairs 3-5 and 9-10
// with n = 4, the first pair uses up 3, the rest is 1, and the answer is page 9.
int pageAtSequence(const PagePairs& pairs, int n) {
  if (n <= 0) return 0;
  long long left = n;
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const long long size = std::max(0LL, (long long)pairs[i + 1] - pairs[i] + 1);
    if (left <= size) return static_cast<int>(pairs[i] + left - 1);
    left -= size;
  }
  return 0;
}

// The inverse of pageAtSequence while no page is selected twice; a repeated page answers its first
// place. For pairs 3-5 and 9-10, page 10 gives 3 + 10 - 9 + 1 = 5.
int sequenceOfPage(const PagePairs& pairs, int page) {
  long long before = 0;
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const int from = pairs[i], to = pairs[i + 1];
    if (page >= from && page <= to)
      return static_cast<int>(std::min<long long>(before + page - from + 1, INT_MAX));
    before += std::max(0LL, (long long)to - from + 1);
  }
  return 0;
}

// out must not point to pairs itself, since it is cleared before pairs is read.
int clipPageRanges(PagePairs* out, const PagePairs& pairs, int maximum) {
  out->clear();
  if (maximum <= 0) return 0;  // nothing was printed: no pair is kept
  long long count = 0;
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const int from = pairs[i], to = pairs[i + 1];
    const long long size = std::max(0LL, (long long)to - from + 1);
    // An exact fit also ends here, so no later pair is copied once the maximum is reached. For
    // pairs 3-5 and 9-12 with maximum 4, count is 3 at the second pair, which is cut to 9-9.
    if (count + size >= maximum) {
      out->push_back(from);
      out->push_back(static_cast<int>(from + (maximum - count) - 1));
      return maximum;
    }
    out->push_back(from);
    out->push_back(to);
    count += size;
  }
  return static_cast<int>(count);
}

// Bits outside the table add nothing, so a status made only of such bits gives an empty text;
// printerStatusLine then leaves out its separator.
std::wstring printerStatusText(uint32_t status, const StringLookup& text) {
  if (status == 0) return textOr(text, 4000, L"준비됨");
  std::wstring out;
  for (const StatusEntry& e : kStatus) {
    if (!(status & e.flag)) continue;
    if (!out.empty()) out += L';';
    out += textOr(text, e.id, e.fallback);
  }
  return out;
}

std::wstring printerStatusLine(uint32_t status, uint32_t jobs, const StringLookup& text) {
  std::wstring out = printerStatusText(status, text);
  if (status == 0) return out;
  const std::wstring format = textOr(text, 4099, L"%d Documents");
  // The format comes from a resource library: only one number is ever put into it.
  std::wstring count;
  // The number is put in by plain text replacement, not by a printf call, so any other percent
  // sequence in the string stays literal.
  const size_t at = format.find(L"%d");
  if (at != std::wstring::npos)
    count = format.substr(0, at) + std::to_wstring(jobs) + format.substr(at + 2);
  else
    count = format;
  if (!out.empty()) out += L"; ";
  return out + count;
}

std::vector<uint8_t> buildDevNames(const std::wstring& driver, const std::wstring& device,
                                   const std::wstring& port) {
  // The 14 bytes are four 16-bit words of header and three 16-bit terminators. The zero fill
  // supplies the terminators and the fourth word, which are not written below.
  std::vector<uint8_t> block((driver.size() + device.size() + port.size()) * 2 + 14, 0);
  // Stores 16 bits, low byte first; at is a byte position, while putText takes a character
  // position and doubles it.
  auto putWord = [&](size_t at, size_t value) {
    block[at] = static_cast<uint8_t>(value & 0xFF);
    block[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
  };
  auto putText = [&](size_t charAt, const std::wstring& s) {
    for (size_t i = 0; i < s.size(); ++i) putWord((charAt + i) * 2, static_cast<uint16_t>(s[i]));
  };
  // Offsets count characters from the start of the block, not bytes: the header fills the first 4.
  // Driver "ab" and device "cd" put the device at 7 and the port at 10.
  const size_t driverAt = 4, deviceAt = driverAt + driver.size() + 1, portAt = deviceAt + device.size() + 1;
  putWord(0, driverAt);
  putWord(2, deviceAt);
  putWord(4, portAt);
  putText(driverAt, driver);
  putText(deviceAt, device);
  putText(portAt, port);
  return block;
}

// A user-defined sheet in landscape orientation is taken as turned, so its sides swap roles: 2100
// by 2970 is landscape with orientation 2 and portrait with orientation 1. A square one is never
// landscape.
bool printerIsLandscape(const PrinterPaper& paper) {
  if (!paper.userDefinedSize) return paper.orientation == 2;
  if (paper.orientation == 2) return paper.paperWidth < paper.paperLength;
  return paper.paperLength < paper.paperWidth;
}

bool mustFlipOrientation(const PrinterPaper& paper, double pageWidth, double pageHeight, int rotation) {
  // The second modulo brings negative rotations into 0 to 359: -90 becomes 270.
  const int turn = ((rotation % 360) + 360) % 360;
  if (turn == 90 || turn == 270) std::swap(pageWidth, pageHeight);
  // A square page counts as portrait.
  const bool pageLandscape = pageHeight < pageWidth;
  return pageLandscape != printerIsLandscape(paper);
}

int duplexDirection(int value) { return value == 2 || value == 3 ? value : 2; }

std::wstring infoMessageText(const std::wstring& raw) {
  std::wstring out;
  for (size_t i = 0; i < raw.size(); ++i) {
    // A backslash at the very end, or before any other character, is kept as it is.
    if (raw[i] == L'\\' && i + 1 < raw.size() && raw[i + 1] == L'n') {
      out += L'\n';
      ++i;
    } else {
      out += raw[i];
    }
  }
  return out;
}

// Counts real line breaks, so it needs the text after infoMessageText has converted it. An empty
// message is one line.
int infoMessageLines(const std::wstring& message) {
  return 1 + static_cast<int>(std::count(message.begin(), message.end(), L'\n'));
}

PreviewLayout layoutPreview(const PreviewInput& in) {
  PreviewLayout out;
  const int W = in.clientWidth, H = in.clientHeight;
  // Keeps the divisors below above zero; the early result still has valid false.
  if (in.physicalWidth <= 0 || in.physicalHeight <= 0 || W <= 40 || H <= 40 || in.dpiX <= 0 || in.dpiY <= 0)
    return out;
  // Device pixels per client pixel. The larger ratio is taken so that both sides fit: a 4000 by
  // 7000 sheet in a 540 by 740 client gives 8 and 10, so s is 10 and the paper is 400 by 700 at
  // (70, 20).
  const double s = std::max((double)in.physicalWidth / (W - 40), (double)in.physicalHeight / (H - 40));
  const int pw = static_cast<int>(in.physicalWidth / s), ph = static_cast<int>(in.physicalHeight / s);
  out.paper = {(W - pw) / 2, (H - ph) / 2, 0, 0};
  out.paper.right = out.paper.left + pw;
  out.paper.bottom = out.paper.top + ph;
  out.printable = {out.paper.left + static_cast<int>(in.printableLeft / s),
                   out.paper.top + static_cast<int>(in.printableTop / s),
                   out.paper.left + static_cast<int>(in.printableRight / s),
                   out.paper.top + static_cast<int>(in.printableBottom / s)};
  // Pages that measure nothing count as a point, as the printed page does.
  const double pageW = in.pageWidth > 0 && std::isfinite(in.pageWidth) ? in.pageWidth : 1;
  const double pageH = in.pageHeight > 0 && std::isfinite(in.pageHeight) ? in.pageHeight : 1;
  const double paperWpt = in.physicalWidth * 72.0 / in.dpiX, paperHpt = in.physicalHeight * 72.0 / in.dpiY;
  // Client pixels per point, used for both sides of the page.
  const double k = pw / paperWpt;
  // Clamped first because converting a double outside the range of int is undefined.
  auto toInt = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
  int w = toInt(pageW * k), h = toInt(pageH * k);
  // Only the drawn sides w and h swap; pageW and pageH stay unturned, which is why printScale
  // below picks its divisors by rotated.
  if (in.autoRotate && (paperWpt > paperHpt) != (pageW > pageH)) {
    out.rotated = true;
    std::swap(w, h);
  }
  // A tiny page can come to 0 pixels, which must not become a divisor.
  if (in.autoFit && w > 0 && h > 0) {
    const double f = std::min((double)out.printable.Width() / w, (double)out.printable.Height() / h);
    w = toInt(w * f);
    h = toInt(h * f);
    const int devW = in.printableRight - in.printableLeft, devH = in.printableBottom - in.printableTop;
    // Worked out from device pixels and points, so the preview's rounding does not enter it. A
    // printable width of 4800 pixels at 600 dpi is 576 points, which allows a 288-point page a
    // scale of 2 across.
    out.printScale = std::min((devW * 72.0 / in.dpiX) / (out.rotated ? pageH : pageW),
                              (devH * 72.0 / in.dpiY) / (out.rotated ? pageW : pageH));
  }
  int x = 0, y = 0;
  // With neither option the page keeps to the top left corner of the sheet, not of the printable
  // area.
  if (in.autoFit || in.autoRotate) {
    x = (pw - w) / 2;
    y = (ph - h) / 2;
  }
  out.page = {out.paper.left + x, out.paper.top + y, out.paper.left + x + w, out.paper.top + y + h};
  if (out.page.Width() > out.printable.Width() || out.page.Height() > out.printable.Height()) {
    // The part of the page inside the printable area, set only when the page is wider or taller
    // than that area.
    out.overflow = {std::max(out.page.left, out.printable.left), std::max(out.page.top, out.printable.top),
                    std::min(out.page.right, out.printable.right),
                    std::min(out.page.bottom, out.printable.bottom)};
    // Rectangles that do not meet leave crossed edges, which are reset to zeros.
    if (out.overflow.Empty()) out.overflow = {};
  }
  out.valid = true;
  return out;
}

}  // namespace kv::panels
