/*
 * Remembers font scan results by file path and carries them between runs in a text file. After
 * load fills the map, find and coverage answer from records whose size and time match, and store
 * and storeCoverage add what was missing. Both paths mark a record as used, and save erases the
 * unmarked ones before writing, so it belongs after the lookups of a run. Reading is all or
 * nothing: one bad line leaves the map empty.
 */
#include "engine/content/font/FontScanCache.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/base/ParsedFileCache.h"
#include "platform/os/File.h"
#include "platform/os/TempFile.h"

namespace {

// load accepts only files that begin with exactly this line. A change to the record layout needs a
// change here too, so that files in the former layout are refused instead of misread.
const char header[] = "kaviro font scan 3\n";

// Hex keeps tabs and line breaks inside paths and names from being taken for separators: "A"
// followed by a tab becomes 4109.
std::string hexOf(const std::string& text) {
  static const char digits[] = "0123456789abcdef";
  std::string out(text.size() * 2, '\0');
  char* to = out.data();
  // Unsigned, because a byte above 0x7F held in a signed char would give a negative index into
  // digits.
  for (unsigned char c : text) {
    *to++ = digits[c >> 4];
    *to++ = digits[c & 15];
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool fromHex(std::string_view hex, std::string* out) {
  // Empty input passes and gives an empty string, which is how an absent name is read back.
  if (hex.size() % 2) return false;
  out->resize(hex.size() / 2);
  char* to = out->data();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = hexDigit(hex[i]), low = hexDigit(hex[i + 1]);
    // A bad digit is -1, and combining it with anything by OR stays negative, so one test covers
    // both digits. On failure out may be partly written.
    if ((high | low) < 0) return false;
    *to++ = (char)((high << 4) | low);
  }
  return true;
}

// The tab-separated fields of one line, at most maxFields of them; false when the line has
// another count than expected.
const int maxFields = 8;
bool fieldsOf(std::string_view line, int expected, std::string_view* fields) {
  int n = 0;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    // Checked before the write, so a ninth field is refused and never stored past the caller's
    // array.
    if (n == maxFields) return false;
    // The fields are views into the line, not copies. Two tabs in a row give an empty field, and
    // an empty line counts as one empty field.
    fields[n++] = line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
    if (tab == std::string_view::npos) return n == expected;
    start = tab + 1;
  }
}

std::string coverageKey(int faceIndex, const unsigned* sample, int count) {
  // Face 3 with the sample 65, 66 gives "3,65,66". The same characters in another order make
  // another key.
  std::string key = std::to_string(faceIndex);
  for (int i = 0; i < count; ++i) key += "," + std::to_string(sample[i]);
  return key;
}

// A decimal number with an optional minus sign, as save writes them; false for anything
// else or a value beyond 64 bits.
bool toNumber(std::string_view text, long long* value) {
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  // Nineteen digits are at most 9999999999999999999, which fits in 64 unsigned bits, so v cannot
  // wrap in the loop. A lone minus sign is refused here too.
  if (text.empty() || text.size() > 19) return false;
  unsigned long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (unsigned)(c - '0');
  }
  // With this limit neither the conversion to signed nor the negation can overflow.
  if (v > 0x7FFFFFFFFFFFFFFFULL) return false;
  *value = negative ? -(long long)v : (long long)v;
  return true;
}

}  // namespace

void FontScanCache::load() {
  // Emptied first, so that each early return below leaves a valid, empty cache.
  records.clear();
  changed = false;
  if (cacheFile.empty()) return;
  FILE* f = openFileUtf8(cacheFile.c_str(), "rb");
  if (!f) return;
  std::string text;
  char chunk[65536];
  size_t n;
  // Stops soon after the limit, at most one chunk beyond it, so a huge file is never read whole;
  // the size test after the loop then rejects it.
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0 && (long long)text.size() <= maxFileBytes) {
    text.append(chunk, n);
  }
  fclose(f);
  if ((long long)text.size() > maxFileBytes || text.compare(0, sizeof header - 1, header) != 0) return;

  // Every record is a line "F path size time scanned faces covers" followed by its face
  // lines "index bold italic kind name names family postscript" (names: 1 when the family
  // name is there, plus 2 when the PostScript name is) and its coverage lines "key answer"
  // (path, names and key in hex); anything else makes the whole file count as empty.
  std::map<std::string, Record> read;
  std::string_view rest(text);
  rest.remove_prefix(sizeof header - 1);
  std::string_view line;
  auto nextLine = [&]() {
    size_t end = rest.find('\n');
    // A last line without its line break counts as missing, which catches a file cut off in the
    // middle of a line.
    if (end == std::string_view::npos) return false;
    line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return true;
  };
  std::string_view field[maxFields];
  while (!rest.empty()) {
    if (!nextLine()) return;
    long long size, time, scanned, faceCount, coverCount;
    std::string path;
    // The order matters: fieldsOf must succeed before the fields are read. The bounds on the
    // counts keep a damaged number from causing a huge reserve or a long loop.
    if (!fieldsOf(line, 7, field) || field[0] != "F" || !fromHex(field[1], &path) ||
        !toNumber(field[2], &size) || !toNumber(field[3], &time) || !toNumber(field[4], &scanned) ||
        !toNumber(field[5], &faceCount) || !toNumber(field[6], &coverCount) || faceCount < 0 ||
        faceCount > maxFacesPerFile || coverCount < 0 || coverCount > maxFacesPerFile) {
      return;
    }
    Record record;
    record.size = size;
    record.time = time;
    record.scanned = scanned != 0;
    record.faces.reserve((size_t)faceCount);
    for (long long i = 0; i < faceCount; ++i) {
      long long index, bold, italic, kind, names;
      ScannedFace face;
      // nextLine moves line on before fieldsOf splits it, and field then refers to this face
      // instead of the record's first line.
      if (!nextLine() || !fieldsOf(line, 8, field) || !toNumber(field[0], &index) ||
          !toNumber(field[1], &bold) || !toNumber(field[2], &italic) || !toNumber(field[3], &kind) ||
          !fromHex(field[4], &face.name) || !toNumber(field[5], &names) ||
          !fromHex(field[6], &face.familyName) || !fromHex(field[7], &face.postScriptName) || index < 0 ||
          index > 0x7FFFFFFF || names < 0 || names > 3) {
        return;
      }
      face.faceIndex = (int)index;
      face.bold = bold != 0;
      face.italic = italic != 0;
      face.kind = (int)kind;
      // The bits tell an absent name from an empty one, as both have an empty hex field. A value
      // of 2 means only the PostScript name is there.
      face.hasFamilyName = (names & 1) != 0;
      face.hasPostScriptName = (names & 2) != 0;
      record.faces.push_back(std::move(face));
    }
    for (long long i = 0; i < coverCount; ++i) {
      std::string key;
      long long answer;
      if (!nextLine() || !fieldsOf(line, 2, field) || !fromHex(field[0], &key) ||
          !toNumber(field[1], &answer))
        return;
      record.covers[key] = answer != 0;
    }
    read[path] = std::move(record);
  }
  // Only a file read to its end without error gets here. The records start out unused, so the next
  // save drops those that nobody asks for.
  records = std::move(read);
}

const std::vector<ScannedFace>* FontScanCache::find(const std::string& path, long long size, long long time) {
  auto found = records.find(path);
  // scanned separates a file whose scan found no faces, which returns an empty list, from a record
  // that only holds coverage answers, which returns null.
  if (found == records.end() || !found->second.scanned || found->second.size != size ||
      found->second.time != time) {
    return nullptr;
  }
  found->second.used = true;
  // Points into the record: it holds until the file's faces are stored again, or load or save
  // removes the record. Adding other files does not move it.
  return &found->second.faces;
}

FontScanCache::Record& FontScanCache::current(const std::string& path, long long size, long long time) {
  Record& record = records[path];
  // Faces and coverage both describe the old contents, so a new size or time discards them
  // together. A path not seen before starts as an empty record.
  if (record.size != size || record.time != time) {
    record = Record();
    record.size = size;
    record.time = time;
  }
  record.used = true;
  return record;
}

void FontScanCache::store(const std::string& path, long long size, long long time,
                          std::vector<ScannedFace> faces) {
  // If the stamp is unchanged, coverage answers already recorded for the file survive the new
  // scan.
  Record& record = current(path, size, time);
  record.scanned = true;
  record.faces = std::move(faces);
  changed = true;
}

int FontScanCache::coverage(const std::string& path, long long size, long long time, int faceIndex,
                            const unsigned* sample, int count) {
  auto found = records.find(path);
  // An outdated record is left as it is and not marked, so it disappears at the next save unless
  // something is stored for the file.
  if (found == records.end() || found->second.size != size || found->second.time != time) return -1;
  auto answer = found->second.covers.find(coverageKey(faceIndex, sample, count));
  if (answer == found->second.covers.end()) return -1;
  found->second.used = true;
  return answer->second ? 1 : 0;
}

void FontScanCache::storeCoverage(const std::string& path, long long size, long long time, int faceIndex,
                                  const unsigned* sample, int count, bool covers) {
  Record& record = current(path, size, time);
  // load refuses a whole file when one record has more answers than this, so further ones are not
  // kept.
  if ((int)record.covers.size() >= maxFacesPerFile) return;
  record.covers[coverageKey(faceIndex, sample, count)] = covers;
  changed = true;
}

void FontScanCache::save() {
  // Records of files no longer scanned are dropped, so the file follows the installed fonts
  // (and a later save of the same cache has nothing to drop).
  for (auto it = records.begin(); it != records.end();) {
    if (it->second.used) {
      ++it;
    } else {
      // The file on disk may still hold the dropped record, so it has to be written again even if
      // nothing was stored.
      changed = true;
      it = records.erase(it);
    }
  }
  if (!changed || cacheFile.empty()) return;
  // Appended field by field: a scan of a few hundred faces writes thousands of fields.
  std::string text = header;
  auto hex = [&](const std::string& s) { text += hexOf(s); };
  auto number = [&](long long v) {
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion always fits.
    // It adds no terminator, hence the explicit length.
    char digits[24];
    text.append(digits, (size_t)(std::to_chars(digits, digits + sizeof digits, v).ptr - digits));
  };
  // The map is sorted by path, so equal records produce the same text on each save.
  for (const auto& [path, record] : records) {
    text += "F\t";
    hex(path);
    text += '\t';
    number(record.size);
    text += '\t';
    number(record.time);
    text += record.scanned ? "\t1\t" : "\t0\t";
    number((long long)record.faces.size());
    text += '\t';
    number((long long)record.covers.size());
    text += '\n';
    for (const ScannedFace& face : record.faces) {
      number(face.faceIndex);
      text += face.bold ? "\t1" : "\t0";
      text += face.italic ? "\t1\t" : "\t0\t";
      number(face.kind);
      text += '\t';
      hex(face.name);
      text += '\t';
      // Must match the bits load tests: both names present give 3.
      number((face.hasFamilyName ? 1 : 0) + (face.hasPostScriptName ? 2 : 0));
      text += '\t';
      hex(face.familyName);
      text += '\t';
      hex(face.postScriptName);
      text += '\n';
    }
    for (const auto& [key, covers] : record.covers) {
      hex(key);
      text += covers ? "\t1\n" : "\t0\n";
    }
  }
  // load would reject a larger file, so the existing one is left in place.
  if ((long long)text.size() > maxFileBytes) return;
  // Written beside the cache and then put in its place: a reader in another process sees
  // the old file or the new one, never half of one.
  ByteString* tempName = nullptr;
  FILE* f = createFileBeside(cacheFile.c_str(), this, &tempName);
  if (!f) return;
  bool complete = fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose comes first in the expression so that it runs even after a short write. It also flushes
  // buffered data, so its failure, for example on a full disk, makes the file incomplete.
  complete = fclose(f) == 0 && complete;
  finishFileBeside(tempName, cacheFile.c_str(), complete);
  changed = false;
}

bool FontScanCache::fileStamp(const char* path, long long* size, long long* time) {
  return osFileStamp(path, size, time);
}

std::string FontScanCache::defaultFile() {
  std::string dir = ParsedFileCache::folder();
  // The name is appended without a separator, so this relies on the folder ending in one. An empty
  // result makes load and save skip the disk.
  return dir.empty() ? dir : dir + "kaviro-font-scan.cache";
}
