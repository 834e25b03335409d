#include "engine/content/fontfile/Type1GlyphSubset.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <memory>
#include <vector>

#include "engine/content/fontfile/PostScriptChars.h"

namespace {

const unsigned eexecKey = 55665;
// The random bytes that open the encrypted part.
const size_t leadBytes = 4;

inline bool isSpace(unsigned char c) { return isPostScriptSpace(c); }
inline bool isDelimiter(unsigned char c) { return endsPostScriptToken(c); }

bool isHexDigit(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The clear text and the encrypted part of the program (kept in joined when the program
// splits it over several segments), or false.
bool splitProgram(const unsigned char* data, size_t length, std::string_view* clear, std::string_view* secret,
                  std::string* joined) {
  const char* text = (const char*)data;
  if (length >= 6 && data[0] == 0x80) {
    // Segments: 0x80, the type (1 text, 2 binary, 3 end), a 32-bit little-endian length.
    size_t at = 0;
    auto segment = [&](int type, std::string_view* body) {
      if (length - at < 6 || data[at] != 0x80 || data[at + 1] != type) return false;
      uint32_t n = (uint32_t)data[at + 2] | (uint32_t)data[at + 3] << 8 | (uint32_t)data[at + 4] << 16 |
                   (uint32_t)data[at + 5] << 24;
      if (n > length - at - 6) return false;
      *body = std::string_view(text + at + 6, n);
      at += 6 + n;
      return true;
    };
    if (!segment(1, clear) || !segment(2, secret)) return false;
    std::string_view more;
    if (at < length && segment(2, &more)) {
      joined->assign(secret->data(), secret->size());
      do joined->append(more.data(), more.size());
      while (at < length && segment(2, &more));
      *secret = *joined;
    }
    return true;
  }
  std::string_view all(text, length);
  size_t e = all.find("eexec");
  if (e == std::string_view::npos) return false;
  size_t start = e + 5;
  while (start < length && isSpace(data[start])) ++start;
  // Hexadecimal encrypted text is left whole.
  if (length - start < 4 || (isHexDigit(data[start]) && isHexDigit(data[start + 1]) &&
                             isHexDigit(data[start + 2]) && isHexDigit(data[start + 3]))) {
    return false;
  }
  *clear = all.substr(0, start);
  *secret = all.substr(start);
  return true;
}

struct ProgramReader {
  const unsigned char* p;
  size_t n;
  size_t at;

  void skipSpace() {
    while (at < n && isSpace(p[at])) ++at;
  }
  // The token at the cursor up to a delimiter (a name's '/' included), the cursor after it.
  std::string_view token() {
    size_t start = at;
    if (at < n && p[at] == '/') ++at;
    while (at < n && !isDelimiter(p[at])) ++at;
    return std::string_view((const char*)p + start, at - start);
  }
  bool atWord(const char* word) const {
    size_t len = strlen(word);
    return n - at >= len && memcmp(p + at, word, len) == 0 && (n - at == len || isDelimiter(p[at + len]));
  }
};

bool parseCount(std::string_view t, size_t limit, size_t* value) {
  if (t.empty() || t.size() > 9) return false;
  size_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (size_t)(c - '0');
  }
  if (v > limit) return false;
  *value = v;
  return true;
}

struct Entry {
  size_t start, end;  // the entry's bytes in the private part, from its '/' to the next entry
  std::string_view name;
};

// The entries by name: open addressing over indices, at most half full.
class EntryIndex {
public:
  explicit EntryIndex(const std::vector<Entry>& entries) : entries(entries) {
    size_t n = 64;
    while (n < 2 * entries.size()) n *= 2;
    slots.assign(n, -1);
  }
  // Adds entry i; false when its name is there already.
  bool add(int i) {
    size_t h = slotOf(entries[(size_t)i].name);
    for (; slots[h] >= 0; h = (h + 1) & (slots.size() - 1)) {
      if (entries[(size_t)slots[h]].name == entries[(size_t)i].name) return false;
    }
    slots[h] = i;
    return true;
  }
  // The entry of a name, or -1.
  int find(std::string_view name) const {
    for (size_t h = slotOf(name); slots[h] >= 0; h = (h + 1) & (slots.size() - 1)) {
      if (entries[(size_t)slots[h]].name == name) return slots[h];
    }
    return -1;
  }

private:
  size_t slotOf(std::string_view name) const {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return h & (slots.size() - 1);
  }
  const std::vector<Entry>& entries;
  std::vector<int> slots;
};

}  // namespace

bool subsetType1Program(const unsigned char* data, size_t length, const char* const* required,
                        int requiredCount, const char* const* optional, int optionalCount, std::string* out) {
  if (!data) return false;
  std::string_view clear, secret;
  std::string joined;
  if (!splitProgram(data, length, &clear, &secret, &joined) || secret.size() <= leadBytes) return false;
  if (secret.size() > 0x7fffffff || clear.size() > 0x7fffffff) return false;

  // The private part in the clear: c ^ (r >> 8), the key running on over the cipher bytes.
  // Only the low 16 bits of r matter: neither the sum nor the product carries downwards.
  std::unique_ptr<unsigned char[]> plainBytes(new unsigned char[secret.size()]);
  unsigned char* plain = plainBytes.get();
  const unsigned char* cipher = (const unsigned char*)secret.data();
  uint32_t r = eexecKey;
  for (size_t i = 0; i < secret.size(); ++i) {
    uint32_t c = cipher[i];
    plain[i] = (unsigned char)(c ^ (r >> 8));
    r = (c + r) * 52845u + 22719u;
  }

  // "/CharStrings N dict dup begin", then "/name LEN RD <LEN bytes> ND" up to "end". The
  // Subrs before it are binary too; a match inside them would not read on as entries.
  std::string_view text((const char*)plain, secret.size());
  size_t key = text.find("/CharStrings", leadBytes);
  if (key == std::string_view::npos) return false;
  ProgramReader in{plain, secret.size(), key + 12};
  if (in.at < in.n && !isDelimiter(in.p[in.at])) return false;
  in.skipSpace();
  size_t countStart = in.at;
  size_t declared;
  if (!parseCount(in.token(), in.n, &declared)) return false;
  size_t countEnd = in.at;
  // Up to "begin" in a few words ("dict dup begin").
  for (int words = 0;; ++words) {
    in.skipSpace();
    if (words == 4 || in.at >= in.n) return false;
    if (in.atWord("begin")) {
      in.token();
      break;
    }
    if (in.token().empty()) return false;
  }

  std::vector<Entry> entries;
  entries.reserve(declared < 4096 ? declared : 4096);
  in.skipSpace();
  size_t firstEntry = in.at;
  for (;;) {
    in.skipSpace();
    if (in.at >= in.n) return false;
    if (in.atWord("end")) break;
    size_t start = in.at;
    std::string_view name = in.token();
    if (name.size() < 2 || name[0] != '/') return false;
    name.remove_prefix(1);
    in.skipSpace();
    size_t size;
    if (!parseCount(in.token(), in.n, &size)) return false;
    in.skipSpace();
    // "RD" (or "-|") and one space before the bytes.
    if (in.token().empty() || in.at >= in.n || !isSpace(in.p[in.at])) return false;
    ++in.at;
    if (size > in.n - in.at) return false;
    in.at += size;
    // "ND" (or "|-", or "noaccess def") up to the next entry or the end.
    for (int words = 0;; ++words) {
      in.skipSpace();
      if (words == 3 || in.at >= in.n) return false;
      if (in.p[in.at] == '/' || in.atWord("end")) break;
      if (in.token().empty()) return false;
    }
    entries.push_back({start, in.at, name});
  }
  size_t tail = in.at;
  if (entries.empty() || entries.size() > 0x7fffffff) return false;
  EntryIndex byName(entries);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!byName.add((int)i)) return false;
  }

  std::vector<char> keep(entries.size(), 0);
  int notdef = byName.find(".notdef");
  if (notdef >= 0) keep[(size_t)notdef] = 1;
  for (int i = 0; i < requiredCount; ++i) {
    if (!required[i]) continue;
    if (!strcmp(required[i], ".notdef")) return false;
    int at = byName.find(required[i]);
    if (at < 0) return false;
    keep[(size_t)at] = 1;
  }
  for (int i = 0; i < optionalCount; ++i) {
    if (!optional[i]) continue;
    int at = byName.find(optional[i]);
    if (at >= 0) keep[(size_t)at] = 1;
  }
  size_t kept = 0;
  for (char k : keep) kept += (size_t)k;

  std::string part;
  part.reserve(secret.size());
  part.append(text.substr(0, countStart));
  part.append(std::to_string(kept));
  part.append(text.substr(countEnd, firstEntry - countEnd));
  for (size_t i = 0; i < entries.size(); ++i) {
    if (keep[i]) part.append(text.substr(entries[i].start, entries[i].end - entries[i].start));
  }
  part.append(text.substr(tail));

  // Encrypted again from the same key: c = p ^ (r >> 8).
  r = eexecKey;
  for (char& ch : part) {
    uint32_t c = ((unsigned char)ch ^ (r >> 8)) & 0xff;
    ch = (char)c;
    r = (c + r) * 52845u + 22719u;
  }

  auto header = [](std::string* s, int type, size_t n) {
    s->push_back((char)0x80);
    s->push_back((char)type);
    for (int shift = 0; shift < 32; shift += 8) s->push_back((char)((n >> shift) & 0xff));
  };
  std::string result;
  result.reserve(clear.size() + part.size() + 14);
  header(&result, 1, clear.size());
  result.append(clear);
  header(&result, 2, part.size());
  result.append(part);
  result.push_back((char)0x80);
  result.push_back((char)3);
  out->swap(result);
  return true;
}
