/*
 * Reads and writes a list of icon records as little-endian bytes, converts between an icon's
 * stored place and its window point, and derives the drawing file's path and the folders above it.
 * Writing appends to one growing byte vector, while reading moves one cursor forward, so both must
 * treat the fields in the same order. The placement functions share one origin formula, and the
 * path functions share the same prefix test and splitter. Functions keep no state between calls;
 * failure comes back as an empty optional or, for the icon read, as error text beside the icons
 * already read.
 */
#include "reader/rules/IconDataRules.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace kv::reader {

namespace {

void Put8(std::vector<uint8_t>& out, uint8_t v) { out.push_back(v); }
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void Put64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// The float's bits are copied unchanged into an integer, so the reader's matching memcpy restores
// exactly the same value.
void PutFloat(std::vector<uint8_t>& out, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  Put32(out, bits);
}

// A cursor over the file's bytes: every read is checked against what remains.
class ByteCursor {
public:
  ByteCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // Cannot wrap below zero, because pos_ moves only after a check against this value and so never
  // passes size_.
  size_t Remaining() const { return size_ - pos_; }
  bool Read(uint64_t* v, int bytes) {
    // A failed read leaves both the cursor and *v untouched. The bytes argument may be at most 8,
    // the width of the result.
    if (Remaining() < size_t(bytes)) return false;
    uint64_t r = 0;
    // The byte is widened before the shift; as a plain int, shifts of 32 and more would be
    // undefined.
    for (int i = 0; i < bytes; ++i) r |= uint64_t(data_[pos_ + i]) << (8 * i);
    pos_ += size_t(bytes);
    *v = r;
    return true;
  }
  bool Read32(uint32_t* v) {
    uint64_t r;
    if (!Read(&r, 4)) return false;
    *v = uint32_t(r);
    return true;
  }
  const uint8_t* Take(size_t n) {
    if (Remaining() < n) return nullptr;
    const uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }

private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// The archive's string: the length ladder, with the 0xFFFE marker switching to UTF-16 units.
bool ReadArchiveString(ByteCursor& in, std::wstring* text, std::string* error) {
  uint64_t v = 0;
  int unitBytes = 1;
  // The comma expression stores the message first and then returns false.
  if (!in.Read(&v, 1)) return *error = "a string's length is cut off", false;
  uint64_t length = v;
  if (v == 0xFF) {
    if (!in.Read(&v, 2)) return *error = "a string's length is cut off", false;
    length = v;
    if (v == 0xFFFE) {
      unitBytes = 2;
      if (!in.Read(&v, 1)) return *error = "a string's length is cut off", false;
      length = v;
      if (v == 0xFF) {
        if (!in.Read(&v, 2)) return *error = "a string's length is cut off", false;
        length = v;
      }
    }
    // Reached from both forms: 0xFFFF in the 16-bit step means that a 32-bit length follows, and
    // 0xFFFFFFFF there leads on to a 64-bit one. A length of 300 stops earlier, as FF 2C 01 in the
    // one-byte form.
    if (length == 0xFFFF && v == 0xFFFF) {
      if (!in.Read(&v, 4)) return *error = "a string's length is cut off", false;
      length = v;
      if (v == 0xFFFFFFFFu) {
        if (!in.Read(&v, 8)) return *error = "a string's length is cut off", false;
        length = v;
      }
    }
  }
  // The length is checked against the bytes that remain before anything is allocated.
  if (length > in.Remaining() / size_t(unitBytes)) return *error = "a string is longer than the file", false;
  const uint8_t* p = in.Take(size_t(length) * size_t(unitBytes));
  text->clear();
  text->reserve(size_t(length));
  for (uint64_t i = 0; i < length; ++i)
    text->push_back(unitBytes == 2 ? wchar_t(p[2 * i] | (p[2 * i + 1] << 8)) : wchar_t(p[i]));
  return true;
}

// The fewest bytes one icon takes: two empty one-byte strings, four 32-bit values, a 32-bit time.
constexpr size_t kSmallestIconBytes = 1 + 4 + 4 + 4 + 4 + 1 + 4;

// Folds only ASCII letters and treats both slashes as equal. One character is matched to one
// character, so callers may cut the text at prefix.size().
bool StartsWithIgnoringCase(const std::wstring& text, const std::wstring& prefix) {
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    wchar_t a = text[i], b = prefix[i];
    if (a >= L'A' && a <= L'Z') a = wchar_t(a - L'A' + L'a');
    if (b >= L'A' && b <= L'Z') b = wchar_t(b - L'A' + L'a');
    if (a == L'/') a = L'\\';
    if (b == L'/') b = L'\\';
    if (a != b) return false;
  }
  return true;
}

// The closing separator makes a prefix test stop at a folder boundary: "C:\a\" does not match
// "C:\ab\x". An empty folder stays empty.
std::wstring WithBackslash(std::wstring folder) {
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
  return folder;
}

// The levels of a relative path; none when one is empty-but-inner, ".", ".." or names a drive.
std::optional<std::vector<std::wstring>> SplitRelative(const std::wstring& rest) {
  std::vector<std::wstring> parts;
  std::wstring part;
  for (size_t i = 0; i <= rest.size(); ++i) {
    // One separator is imagined past the end so that the last level is stored by the same branch.
    // Thus "a\b" gives "a" and "b", and an empty text gives an empty list, not a failure.
    const wchar_t c = i < rest.size() ? rest[i] : L'\\';
    if (c == L'\\' || c == L'/') {
      if (part.empty()) {
        if (i == rest.size() || i + 1 == rest.size()) continue;  // a trailing separator
        return std::nullopt;
      }
      if (part == L"." || part == L".." || part.find(L':') != std::wstring::npos) return std::nullopt;
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  return parts;
}

}  // namespace

// The UTF-16 form is used even for plain ASCII: "ab" becomes FF FE FF 02 61 00 62 00. Each step of
// the length keeps its highest value as the sign that a wider one follows, hence the strict
// comparisons.
void AppendArchiveString(std::vector<uint8_t>& out, const std::wstring& text) {
  Put8(out, 0xFF);
  Put16(out, 0xFFFE);
  const uint64_t n = text.size();
  if (n < 0xFF) {
    Put8(out, uint8_t(n));
  } else {
    Put8(out, 0xFF);
    if (n < 0xFFFE) {
      Put16(out, uint16_t(n));
    } else {
      Put16(out, 0xFFFF);
      if (n < 0xFFFFFFFFu) {
        Put32(out, uint32_t(n));
      } else {
        Put32(out, 0xFFFFFFFFu);
        Put64(out, n);
      }
    }
  }
  for (wchar_t c : text) Put16(out, uint16_t(c));
}

std::vector<uint8_t> WriteIconData(const std::vector<IconRecord>& icons) {
  std::vector<uint8_t> out;
  Put32(out, uint32_t(int32_t(icons.size())));
  for (const IconRecord& icon : icons) {
    AppendArchiveString(out, icon.name);
    PutFloat(out, icon.x);
    PutFloat(out, icon.y);
    Put32(out, uint32_t(icon.page));
    Put32(out, uint32_t(icon.type));
    AppendArchiveString(out, icon.text);
    Put32(out, kArchiveTime64Marker);
    Put64(out, uint64_t(icon.created));
  }
  return out;
}

IconDataRead ReadIconData(const uint8_t* data, size_t size) {
  IconDataRead result;
  // Null data counts as zero bytes, so it ends as "no count" whatever size says.
  ByteCursor in(data, data ? size : 0);
  uint32_t count = 0;
  if (!in.Read32(&count)) {
    result.error = "no count";
    return result;
  }
  if (int32_t(count) < 0) {
    result.error = "a negative count";
    return result;
  }
  // The error set here keeps complete false, while the loop still collects icons until a read
  // fails.
  if (count > in.Remaining() / kSmallestIconBytes) {
    // The icons that are there are still read; the count cannot be met.
    result.error = "a count larger than the file holds";
  }
  for (uint32_t i = 0; i < count; ++i) {
    IconRecord icon;
    uint32_t v = 0;
    std::string error;
    if (!ReadArchiveString(in, &icon.name, &error)) {
      result.error = error;
      return result;
    }
    uint32_t fx = 0, fy = 0, page = 0, type = 0;
    if (!in.Read32(&fx) || !in.Read32(&fy) || !in.Read32(&page) || !in.Read32(&type)) {
      result.error = "an icon is cut off";
      return result;
    }
    std::memcpy(&icon.x, &fx, 4);
    std::memcpy(&icon.y, &fy, 4);
    icon.page = int32_t(page);
    icon.type = int32_t(type);
    if (!ReadArchiveString(in, &icon.text, &error)) {
      result.error = error;
      return result;
    }
    if (!in.Read32(&v)) {
      result.error = "an icon's time is cut off";
      return result;
    }
    // Without the marker, the value itself is the time in 32 bits and is sign-extended, so
    // FFFFFFFF becomes -1.
    if (v == kArchiveTime64Marker) {
      uint64_t t = 0;
      if (!in.Read(&t, 8)) {
        result.error = "an icon's time is cut off";
        return result;
      }
      icon.created = int64_t(t);
    } else {
      icon.created = int64_t(int32_t(v));
    }
    // Added only after its last field was read, so a damaged icon never appears half filled.
    result.icons.push_back(std::move(icon));
  }
  result.complete = result.error.empty();
  return result;
}

// ---- Placement

std::optional<IconPoint> IconWindowPoint(const IconView& view, double x, double y) {
  // Finite input and a positive zoom keep NaN out of the clamp, whose comparisons would let it
  // through to the int conversion.
  if (view.zoomPercent <= 0 || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  double left = double(view.clientLeft) + view.originX - view.scrollX;
  // Integer halving, repeated in IconRecordPlaceAt so that both use the same origin. With left at
  // 120, a spread 801 wide and zoom 200, x = 50 gives 120 + 400 + 100 = 620, and 620 gives 50
  // back.
  if (view.twoPages) left += view.pageWidth / 2;
  const double top = double(view.clientTop) + view.originY + view.pageHeight / 2 - view.scrollY;
  const double px = left + x * view.zoomPercent / 100.0;
  const double py = top + y * view.zoomPercent / 100.0;
  // A stored place far off every screen keeps the window far off, without overflow.
  const auto clamp = [](double v) {
    constexpr double kFar = 1 << 28;
    return int(v < -kFar ? -kFar : v > kFar ? kFar : v);
  };
  return IconPoint{clamp(px), clamp(py)};
}

std::optional<IconPlace> IconRecordPlaceAt(const IconView& view, int px, int py) {
  if (view.zoomPercent <= 0) return std::nullopt;
  double left = double(view.clientLeft) + view.originX - view.scrollX;
  if (view.twoPages) left += view.pageWidth / 2;
  const double top = double(view.clientTop) + view.originY + view.pageHeight / 2 - view.scrollY;
  return IconPlace{(px - left) * 100.0 / view.zoomPercent, (py - top) * 100.0 / view.zoomPercent};
}

// ---- The drawing layer's file

std::optional<DrawFileChoice> ChooseDrawFilePath(int frameMode, const std::wstring& configFolder,
                                                 const std::wstring& skinFolder,
                                                 const std::wstring& documentPath) {
  if (configFolder.empty()) return std::nullopt;
  const std::wstring config = WithBackslash(configFolder);
  // Mode 1 uses neither the skin folder nor the document path, so both may be empty.
  if (frameMode == 1) return DrawFileChoice{config + L"_LayerDraw.data", config};
  if (frameMode != 2 && frameMode != 3) return std::nullopt;
  if (skinFolder.empty()) return std::nullopt;
  const std::wstring skin = WithBackslash(skinFolder);
  if (!StartsWithIgnoringCase(documentPath, skin)) return std::nullopt;
  const std::wstring rest = documentPath.substr(skin.size());
  if (rest.empty() || rest[0] == L'\\' || rest[0] == L'/') return std::nullopt;
  const auto parts = SplitRelative(rest);
  if (!parts || parts->empty()) return std::nullopt;
  DrawFileChoice choice;
  choice.folder = config;
  // The last part is the file name and is left out of the folder. With config "C:\c" and skin
  // "D:\s", "D:\s\a\b.x" gives the folder "C:\c\a\" and the file "b.data" in it.
  for (size_t i = 0; i + 1 < parts->size(); ++i) choice.folder += (*parts)[i] + L"\\";
  std::wstring name = parts->back();
  const size_t dot = name.rfind(L'.');
  // Only the last extension goes: "b.1.x" becomes "b.1". A name such as ".x" leaves nothing and is
  // refused below.
  if (dot != std::wstring::npos) name.erase(dot);
  if (name.empty()) return std::nullopt;
  choice.path = choice.folder + name + L".data";
  return choice;
}

std::optional<std::vector<std::wstring>> FolderLevelsToMake(const std::wstring& configFolder,
                                                            const std::wstring& path) {
  if (configFolder.empty()) return std::nullopt;
  const std::wstring config = WithBackslash(configFolder);
  // The path gets a closing separator for this test only, so the configuration folder itself
  // passes and yields an empty list.
  if (!StartsWithIgnoringCase(WithBackslash(path), config)) return std::nullopt;
  const std::wstring rest = path.size() > config.size() ? path.substr(config.size()) : std::wstring();
  if (!rest.empty() && (rest[0] == L'\\' || rest[0] == L'/')) return std::nullopt;
  const auto parts = SplitRelative(rest);
  if (!parts) return std::nullopt;
  std::vector<std::wstring> levels;
  std::wstring joined = config;
  for (const std::wstring& part : *parts) {
    joined += part;
    // Stored before the separator is added: "C:\c\a\b\" under "C:\c" gives "C:\c\a", then
    // "C:\c\a\b". The last level is included, so the path should name a folder, not a file.
    levels.push_back(joined);
    joined += L'\\';
  }
  return levels;
}

}  // namespace kv::reader
