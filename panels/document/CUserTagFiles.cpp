// The user tags' files: bookmark files (".bmk", text lines) and the tag records of a
// "ColoredBookmark" archive. Both readers take untrusted bytes: every count and length is
// bounded by what the input still holds.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/base/Utf8.h"
#include "panels/document/CUserTagManager.h"
#include "platform/os/AnsiText.h"
#include "platform/os/File.h"
#include "text/CPageViewInfo.h"

namespace {

// --- writing ---

// A centre coordinate in thousandths as the file's 32-bit integer: truncated toward zero,
// clamped to that integer's range, NaN as 0.
int centreThousandths(float value) {
  const double v = (double)value * 1000.0;
  if (!(v == v)) return 0;
  if (v >= (double)INT32_MAX) return INT32_MAX;
  if (v <= (double)INT32_MIN) return INT32_MIN;
  return (int)v;
}

class LineWriter {
public:
  explicit LineWriter(FILE* fileA) : file(fileA) {}
  bool ok = true;

  void line(const std::string& text) {
    if (!ok) return;
    const std::string withEnd = text + "\r\n";
    ok = osWriteFile(file, withEnd.data(), withEnd.size()) == withEnd.size();
  }
  template <typename... Args>
  void format(const char* pattern, Args... args) {
    char buffer[160];
    snprintf(buffer, sizeof buffer, pattern, args...);
    line(buffer);
  }

private:
  FILE* file;
};

// --- reading bookmark files ---

const size_t kMaxLine = 64 * 1024;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// A title without the spaces, tabs, CR and LF at its ends.
bool isTitleBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isTitleBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isTitleBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Whole lines of a file, one line kept back for the next reader. A line longer than kMaxLine
// ends the reading.
class LineReader {
public:
  explicit LineReader(FILE* fileA) : file(fileA) {}

  // The next line that holds more than white space, without its leading white space; false at
  // the end (or past a line that is too long).
  bool next(std::string& out) {
    if (held) {
      held = false;
      out = heldLine;
      return true;
    }
    while (!ended) {
      std::string raw;
      if (!readLine(raw)) break;
      std::string_view text = raw;
      while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
      if (text.empty()) continue;
      out.assign(text.data(), text.size());
      return true;
    }
    return false;
  }
  void putBack(const std::string& line) {
    held = true;
    heldLine = line;
  }

private:
  FILE* file;
  bool ended = false;
  bool held = false;
  std::string heldLine;

  bool readLine(std::string& out) {
    char buffer[4096];
    out.clear();
    bool any = false;
    while (fgets(buffer, sizeof buffer, file)) {
      any = true;
      const size_t n = strlen(buffer);
      out.append(buffer, n);
      if (out.size() > kMaxLine) {
        ended = true;
        return false;
      }
      if (n > 0 && buffer[n - 1] == '\n') return true;
    }
    if (!any) ended = true;
    return any;
  }
};

// Reads an integer as scanf's %d would, saturating instead of overflowing.
bool scanInteger(std::string_view& text, long long* out) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  long long value = 0;
  while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
    if (value < 1000000000000LL) value = value * 10 + (text.front() - '0');
    text.remove_prefix(1);
  }
  *out = negative ? -value : value;
  return true;
}

// Matches a pattern of literal characters, "%d" integers and blanks (any run of white space,
// none included) against the text; the number of integers read, up to the first mismatch.
int scanPattern(std::string_view text, const char* pattern, long long* values, int maxValues) {
  int count = 0;
  for (const char* p = pattern; *p;) {
    if (p[0] == '%' && p[1] == 'd') {
      if (count >= maxValues || !scanInteger(text, &values[count])) return count;
      ++count;
      p += 2;
    } else if (*p == ' ') {
      while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
      ++p;
    } else {
      if (text.empty() || text.front() != *p) return count;
      text.remove_prefix(1);
      ++p;
    }
  }
  return count;
}

int clampInt(long long value) {
  return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : (int)value;
}

unsigned int clampByte(long long value) { return value < 0 ? 0u : value > 255 ? 255u : (unsigned int)value; }

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The field lines of one record, in their order. A line that is not the expected field is left
// for the next one (its field keeps its default).
void readFields(LineReader& lines, CPageViewInfo* tag) {
  struct Field {
    const char* key;
    const char* pattern;
  };
  static const Field fields[] = {{"WindowSize=", "%dx%d"}, {"ScrollPos=", "%d,%d"},  {"CenterPos=", "%d,%d"},
                                 {"Zoom=", "%d %d"},       {"Rotate=", "%d"},        {"Page=", "%d"},
                                 {"ViewMode=", "%d"},      {"TagColor=", "%d,%d,%d"}};
  std::string line;
  for (int f = 0; f < 8; ++f) {
    if (!lines.next(line)) return;
    if (!startsWith(line, fields[f].key)) {
      lines.putBack(line);
      continue;
    }
    long long v[3] = {0, 0, 0};
    const int n = scanPattern(std::string_view(line).substr(strlen(fields[f].key)), fields[f].pattern, v, 3);
    switch (f) {
      case 0:
        if (n > 0) tag->windowCx = clampInt(v[0]);
        if (n > 1) tag->windowCy = clampInt(v[1]);
        break;
      case 1:
        if (n > 0) tag->scrollX = clampInt(v[0]);
        if (n > 1) tag->scrollY = clampInt(v[1]);
        break;
      case 2:
        // Thousandths in the file's 32-bit integer: any such value fits a float.
        if (n > 0) tag->centerX = (float)(clampInt(v[0]) / 1000.0);
        if (n > 1) tag->centerY = (float)(clampInt(v[1]) / 1000.0);
        break;
      case 3:
        if (n > 0) tag->zoom = clampInt(v[0]);
        if (n > 1) tag->zoomMode = clampInt(v[1]);
        break;
      case 4:
        if (n > 0) tag->rotation = clampInt(v[0]);
        break;
      case 5:
        if (n > 0) tag->page = clampInt(v[0]);
        break;
      case 6:
        if (n > 0) tag->viewMode = clampInt(v[0]);
        break;
      case 7:
        if (n == 3) tag->tagColor = clampByte(v[0]) | clampByte(v[1]) << 8 | clampByte(v[2]) << 16;
        break;
    }
  }
}

// --- reading archives ---

// The class library's archive bytes (little-endian); every read fails once the bytes run out.
class ArchiveBytes {
public:
  ArchiveBytes(const unsigned char* bytesA, size_t lengthA) : bytes(bytesA), left(bytesA ? lengthA : 0) {}

  bool take(void* out, size_t n) {
    if (n > left) return false;
    memcpy(out, bytes, n);
    bytes += n;
    left -= n;
    return true;
  }
  bool u8(uint8_t* v) { return take(v, 1); }
  bool u16(uint16_t* v) {
    uint8_t b[2];
    if (!take(b, 2)) return false;
    *v = (uint16_t)(b[0] | b[1] << 8);
    return true;
  }
  bool u32(uint32_t* v) {
    uint8_t b[4];
    if (!take(b, 4)) return false;
    *v = (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
    return true;
  }
  bool i32(int* v) {
    uint32_t u;
    if (!u32(&u)) return false;
    *v = (int)u;
    return true;
  }
  bool f32(float* v) {
    uint32_t u;
    if (!u32(&u)) return false;
    memcpy(v, &u, 4);
    return true;
  }
  bool u64(uint64_t* v) {
    uint32_t lo, hi;
    if (!u32(&lo) || !u32(&hi)) return false;
    *v = (uint64_t)hi << 32 | lo;
    return true;
  }

  // A string as the class library archives it: a length of a byte, 0xFF and a word, 0xFFFF
  // and a double word, 0xFFFFFFFF and a quad word; before it 0xFF 0xFFFE marks UTF-16 units.
  // The length is checked against the bytes left before anything is allocated.
  bool string(std::wstring* out) {
    size_t unit = 1;
    uint8_t b;
    uint16_t w;
    uint64_t length;
    if (!u8(&b)) return false;
    length = b;
    if (b == 0xFF) {
      if (!u16(&w)) return false;
      if (w == 0xFFFE) {
        unit = 2;
        if (!u8(&b)) return false;
        length = b;
        if (b == 0xFF && !u16(&w)) return false;
      }
      if (b == 0xFF) {
        length = w;
        if (w == 0xFFFF) {
          uint32_t dw;
          if (!u32(&dw)) return false;
          length = dw;
          if (dw == 0xFFFFFFFFu && !u64(&length)) return false;
        }
      }
    }
    if (length > left / unit) return false;
    const size_t n = (size_t)length;
    if (unit == 1) {
      *out = osAnsiToWide(std::string_view((const char*)bytes, n));
    } else {
      out->assign(n, L'\0');
      for (size_t i = 0; i < n; ++i) (*out)[i] = (wchar_t)(bytes[2 * i] | bytes[2 * i + 1] << 8);
    }
    bytes += n * unit;
    left -= n * unit;
    return true;
  }

private:
  const unsigned char* bytes;
  size_t left;
};

// One record after its page; false when the archive ends inside it.
bool readArchivedTag(ArchiveBytes& in, CPageViewInfo* tag) {
  int colour = 0;
  std::wstring title;
  if (!in.i32(&tag->rotation) || !in.i32(&tag->viewMode) || !in.i32(&tag->zoom) || !in.i32(&tag->zoomMode) ||
      !in.f32(&tag->centerX) || !in.f32(&tag->centerY) || !in.i32(&tag->scrollX) || !in.i32(&tag->scrollY) ||
      !in.i32(&tag->windowCx) || !in.i32(&tag->windowCy) || !in.string(&title) || !in.i32(&colour))
    return false;
  tag->title = title;
  tag->tagColor = (unsigned int)colour;
  return true;
}

}  // namespace

int CUserTagManager::ExportToFile(const char* path) const {
  if (!path || !*path) return 0;
  int error = 0;
  if (tags.empty()) {
    osDeleteFile(path, &error);  // a missing file is no failure
    return 1;
  }
  // Written beside the target, which it replaces only when complete.
  const std::string aside = std::string(path) + ".part";
  FILE* file = osOpenFile(aside.c_str(), "wb", &error);
  if (!file) return 0;
  LineWriter out(file);
  out.format("Count=%d", (int)tags.size());
  for (const CPageViewInfo* tag : tags) {
    std::string title = utf8OfWide(tag->title);
    // A line break inside a title would shift every later field of the file.
    for (char& c : title)
      if (c == '\r' || c == '\n') c = ' ';
    out.line("TitleU=" + title);
    out.format("WindowSize=%dx%d", tag->windowCx, tag->windowCy);
    out.format("ScrollPos=%d,%d", tag->scrollX, tag->scrollY);
    out.format("CenterPos=%d,%d", centreThousandths(tag->centerX), centreThousandths(tag->centerY));
    out.format("Zoom=%d %d", tag->zoom, tag->zoomMode);
    out.format("Rotate=%d", tag->rotation);
    out.format("Page=%d", tag->page);
    out.format("ViewMode=%d", tag->viewMode);
    out.format("TagColor=%d,%d,%d", (int)(tag->tagColor & 0xFF), (int)((tag->tagColor >> 8) & 0xFF),
               (int)((tag->tagColor >> 16) & 0xFF));
  }
  bool ok = out.ok && fflush(file) == 0;
  ok = osTakeFileMode(file, path) && ok;
  ok = fclose(file) == 0 && ok;
  if (!ok || !osReplaceFile(aside.c_str(), path)) {
    osDeleteFile(aside.c_str(), &error);
    return 0;
  }
  return 1;
}

int CUserTagManager::ImportFromFile(const char* path) {
  if (!path) return 0;
  int error = 0;
  FILE* file = osOpenFile(path, "rb", &error);
  if (!file) return 0;
  const int added = ImportFromStream(file);
  fclose(file);
  return added;
}

int CUserTagManager::ImportFromStream(FILE* file) {
  if (!file) return 0;
  LineReader lines(file);
  std::string line;
  if (!lines.next(line) || !startsWith(line, "Count=")) return 0;
  long long count = 0;
  if (scanPattern(std::string_view(line).substr(6), "%d", &count, 1) != 1 || count <= 0) return 0;
  int added = 0;
  // The title is not reset between records: a record whose first line is no title line keeps
  // the previous record's.
  std::wstring title;
  // Only the records the file holds, whatever its count says: each takes one line at least.
  for (long long i = 0; i < count; ++i) {
    if (!lines.next(line)) break;
    const std::string_view text = line;
    if (startsWith(text, "TitleU="))
      title = utf16OfUtf8(trimmed(text.substr(7)));
    else if (startsWith(text, "Title="))
      title = osAnsiToWide(trimmed(text.substr(6)));
    CPageViewInfo* tag = CPageViewInfo::Create();
    readFields(lines, tag);
    if (tag->page >= 1 && FindTagByPage(tag->page) < 0) {
      tag->title = title;
      tags.push_back(tag);
      appendSorted(tag, (int)tags.size() - 1);
      ++added;
    } else {
      delete tag;
    }
  }
  if (added > 0) sortIndex();
  return added;
}

int CUserTagManager::LoadFromDocument(const unsigned char* bytes, size_t length) {
  RemoveTag(-1);
  ArchiveBytes in(bytes, length);
  int count = 0;
  if (!in.i32(&count)) return 0;
  // Every record takes four bytes at least, so a count the archive cannot hold ends with it.
  for (int i = 0; i < count; ++i) {
    int page = 0;
    if (!in.i32(&page)) break;
    if (page < 0) continue;  // a record of its page alone
    CPageViewInfo* tag = CPageViewInfo::Create();
    tag->page = page;
    if (!readArchivedTag(in, tag)) {
      delete tag;
      break;
    }
    if (page >= 1 && FindTagByPage(page) < 0)
      tags.push_back(tag);
    else
      delete tag;
  }
  rebuildSorted();
  return (int)tags.size();
}
