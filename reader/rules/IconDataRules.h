// The page icons' plain code: the "icondatas.dat" file over bytes (the class library's archive
// form: a count, then per icon its name, x, y, page, type, text and creation time), the placement
// of an icon window from its record and its inverse, and the drawing layer's file with the folder
// levels made for it below the configuration folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv::reader {

// One stored icon. Texts are UTF-16 code units (one per wchar_t in both builds).
struct IconRecord {
  std::wstring name;
  float x = 0, y = 0;  // at 100 %, from the page area's left (or the spread's middle) and the page's middle
  int32_t page = 0;
  int32_t type = 0;  // 3: a blackboard drawing
  std::wstring text;
  int64_t created = 0;  // seconds since 1970
  bool operator==(const IconRecord& o) const {
    return name == o.name && x == o.x && y == o.y && page == o.page && type == o.type && text == o.text &&
           created == o.created;
  }
};

// The marker written before a 64-bit time.
constexpr uint32_t kArchiveTime64Marker = 0x8000000Au;

// The archive's string form of a UTF-16 text: 0xFF, 0xFFFE, the length ladder, the units.
void AppendArchiveString(std::vector<uint8_t>& out, const std::wstring& text);
// The whole file for the icons.
std::vector<uint8_t> WriteIconData(const std::vector<IconRecord>& icons);

struct IconDataRead {
  std::vector<IconRecord> icons;  // every icon read whole, also before damage
  bool complete = false;          // the count was met without damage
  std::string error;              // what stopped the read
};
// Reads the file's bytes. Every count and length is checked against the bytes that remain;
// strings of the archive's one-byte form (older writers) are read too, a byte a unit.
IconDataRead ReadIconData(const uint8_t* data, size_t size);

// ---- Placement

// What the page window shows, for the placement rule.
struct IconView {
  int clientLeft = 0, clientTop = 0;  // the page window's client origin on the screen (0 for client points)
  int originX = 0, originY = 0;       // the current page's origin (centring offsets)
  int scrollX = 0, scrollY = 0;
  int pageWidth = 0, pageHeight = 0;  // the current page or spread at the current zoom
  bool twoPages = false;
  int zoomPercent = 100;
};
struct IconPoint {
  int x = 0, y = 0;
  bool operator==(const IconPoint& o) const { return x == o.x && y == o.y; }
};
// The icon window's point for a record at (x, y); none for a zoom of 0 or less.
std::optional<IconPoint> IconWindowPoint(const IconView& view, double x, double y);
// The record's place at 100 % for a point (in the same space as the view's client origin);
// none for a zoom of 0 or less (nothing is inserted).
struct IconPlace {
  double x = 0, y = 0;
};
std::optional<IconPlace> IconRecordPlaceAt(const IconView& view, int px, int py);

// ---- The drawing layer's file

// The drawing layer's file: in mode 1 the configuration folder's "_LayerDraw.data"; in modes 2
// and 3 the document's path below the skin folder placed below the configuration folder with
// ".data" for its extension. None (the layer is left alone) for other modes, a document outside
// the skin folder, a relative path with "..", a drive or a leading separator of its own, or
// empty folders. The folders end with a backslash; comparisons ignore ASCII case.
struct DrawFileChoice {
  std::wstring path;
  std::wstring folder;  // the file's folder, made with the levels of FolderLevelsToMake
};
std::optional<DrawFileChoice> ChooseDrawFilePath(int frameMode, const std::wstring& configFolder,
                                                 const std::wstring& skinFolder,
                                                 const std::wstring& documentPath);
// The folders to make, outermost first, for a path below the configuration folder (each ends
// without a backslash). None when the path is not below it or names ".." or "." levels.
std::optional<std::vector<std::wstring>> FolderLevelsToMake(const std::wstring& configFolder,
                                                            const std::wstring& path);

}  // namespace kv::reader
