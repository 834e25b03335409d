/*
 * Fills an InitialLayout in steps: the page layout name, the reading direction, then the last
 * book's values and the defaults. A step writes only fields still outside their range, so the
 * earlier source wins, and ApplyLastLayoutValues has to come last because it leaves nothing unset.
 * The page face, display name, collection and layer numbering stand apart from those steps; of all
 * this only LayerRevisions keeps state between calls.
 */
#include "book/setup/BookSetupRules.h"

#include <cmath>
#include <cstring>

namespace kv::book {

bool ViewModeIsSet(int viewMode) { return viewMode >= 1 && viewMode <= 4; }
bool FlagIsSet(int flag) { return flag == 0 || flag == 1; }

void ApplyPageLayout(InitialLayout* layout, const char* pageLayout) {
  if (!pageLayout) return;
  struct Row {
    const char* name;
    int viewMode;
    int startAtLeft;  // -1 unchanged
  };
  static const Row kRows[] = {{"SinglePage", 1, -1},    {"OneColumn", 3, -1},  {"TwoColumnLeft", 4, 1},
                              {"TwoColumnRight", 4, 0}, {"TwoPageLeft", 2, 1}, {"TwoPageRight", 2, 0}};
  for (const Row& row : kRows) {
    if (std::strcmp(pageLayout, row.name) != 0) continue;
    if (!ViewModeIsSet(layout->viewMode)) layout->viewMode = row.viewMode;
    // SinglePage and OneColumn carry -1, so the spread start stays unset for the last book's value
    // to fill.
    if (row.startAtLeft >= 0 && !FlagIsSet(layout->startAtLeft)) layout->startAtLeft = row.startAtLeft;
    return;
  }
}

void ApplyReadingDirection(InitialLayout* layout, const char* direction, const char* pageDirection) {
  if (FlagIsSet(layout->readingOrderR2L)) return;
  // Any name other than R2L, even an unknown one, settles the order as 0, and a stored value then
  // no longer counts.
  if (direction) layout->readingOrderR2L = std::strcmp(direction, "R2L") == 0 ? 1 : 0;
  if (pageDirection) layout->readingOrderR2L = std::strcmp(pageDirection, "R2L") == 0 ? 1 : 0;
}

namespace {

// A DWORD read back as the int the book keeps (0xFFFFFFFF is -1, out of every range).
int AsInt(unsigned long value) { return static_cast<int>(static_cast<unsigned int>(value)); }

}  // namespace

void ApplyLastLayoutValues(InitialLayout* layout, const LastLayoutValues& last) {
  if (!ViewModeIsSet(layout->viewMode)) {
    if (last.viewMode.present) layout->viewMode = AsInt(last.viewMode.value);
    // Checked again after the copy, since the stored number may itself be out of range: a stored 9
    // ends as 1.
    if (!ViewModeIsSet(layout->viewMode)) layout->viewMode = 1;
  }
  if (!FlagIsSet(layout->startAtLeft)) {
    if (last.startAtLeft.present) layout->startAtLeft = AsInt(last.startAtLeft.value);
    if (!FlagIsSet(layout->startAtLeft)) layout->startAtLeft = 0;
  }
  if (!FlagIsSet(layout->readingOrderR2L)) {
    if (last.readingOrderR2L.present) layout->readingOrderR2L = AsInt(last.readingOrderR2L.value);
    if (!FlagIsSet(layout->readingOrderR2L)) layout->readingOrderR2L = 0;
  }
}

namespace {

// size * dpi / 72 + 0.5 truncated, held inside int for hostile boxes.
long long PixelExtent(double points, float dpi) {
  // The range is tested before the cast because converting a double that does not fit is
  // undefined. 842 points at 96 dpi give 1123.17, so 1123.
  const double pixels = points * dpi / 72.0 + 0.5;
  if (!std::isfinite(pixels)) return 0;
  if (pixels > 2147483647.0) return 2147483647LL;
  if (pixels < -2147483648.0) return -2147483648LL;
  return static_cast<long long>(pixels);
}

}  // namespace

int AutoPageFaceViewMode(int pageCount, double boxWidth, double boxHeight, int rotation, float dpi) {
  if (pageCount < 2) return 1;
  long long width = PixelExtent(boxWidth, dpi);
  long long height = PixelExtent(boxHeight, dpi);
  // An odd quarter turn exchanges the sides; -90 % 180 is -90, so negative turns work too.
  if (rotation % 180 != 0) std::swap(width, height);
  return height < width ? 1 : 2;
}

std::wstring BookDisplayName(const std::wstring& source, const std::wstring& filePath) {
  if (!source.empty()) return source;
  std::wstring path = filePath;
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  const size_t slash = path.rfind(L'\\');
  // A path whose only separator is its first character is kept whole, and one ending in a
  // separator gives an empty name.
  std::wstring name = slash != std::wstring::npos && slash > 0 ? path.substr(slash + 1) : path;
  return name.empty() ? std::wstring(L"Tavro Reader") : name;
}

const char* PreferredCidCollection(unsigned short langId) {
  const int primary = langId & 0x3FF;
  // The low ten bits are the primary language, the rest the sublanguage: 0x0804 splits into 4 and
  // 2.
  const int sub = langId >> 10;
  if (primary == 0x12) return "Adobe-Korea1";
  if (primary == 0x11) return "Adobe-Japan1";
  if (primary == 0x04 && sub == 1) return "Adobe-CNS1";
  if (primary == 0x04 && sub == 2) return "Adobe-GB1";
  return nullptr;
}

std::string LayerRevisions::Key(const std::vector<bool>& groupsOn) {
  std::vector<unsigned char> bytes((groupsOn.size() + 7) / 8, 0);
  for (size_t i = 0; i < groupsOn.size(); ++i)
    if (groupsOn[i]) bytes[i / 8] |= static_cast<unsigned char>(0x80 >> (i % 8));
  static const char kHex[] = "0123456789abcdef";
  std::string key;
  key.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    key += kHex[b >> 4];
    key += kHex[b & 15];
  }
  return key;
}

int LayerRevisions::Revision(const std::vector<bool>& groupsOn) {
  if (groupsOn.empty()) return 0;
  const std::string key = Key(groupsOn);
  auto found = revisions.find(key);
  if (found != revisions.end()) return found->second;
  // Entries are never removed singly, so the count plus one is always a free number.
  const int revision = Count() + 1;
  revisions.emplace(key, revision);
  return revision;
}

}  // namespace kv::book
