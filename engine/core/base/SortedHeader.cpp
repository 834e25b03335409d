#include "engine/core/base/SortedHeader.h"

#include <cstring>

namespace {

bool isSpace(unsigned char c) {
  return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// First occurrence of key that starts in [from, to) and fits in count bytes; -1 when none.
int findKey(const char* bytes, int count, int from, int to, const char* key) {
  int n = (int)strlen(key);
  if (to > count - n + 1) to = count - n + 1;
  for (int i = from < 0 ? 0 : from; i < to; ++i) {
    if (memcmp(bytes + i, key, (size_t)n) == 0) return i;
  }
  return -1;
}

// The decimal value after white space at pos, or -1 when there are no digits. Values that
// would not fit an int are cut at the last digit that fits.
long long readValue(const char* bytes, int count, int pos) {
  while (pos < count && isSpace((unsigned char)bytes[pos])) ++pos;
  if (pos >= count || bytes[pos] < '0' || bytes[pos] > '9') return -1;
  long long v = 0;
  while (pos < count && bytes[pos] >= '0' && bytes[pos] <= '9') {
    long long next = v * 10 + (bytes[pos] - '0');
    if (next > 0x7FFFFFFF) break;
    v = next;
    ++pos;
  }
  return v;
}

}  // namespace

int GetSortedHeaderSize(const char* bytes, int count) {
  if (!bytes || count < 9) return -1;
  int pdf = findKey(bytes, count, 0, count, "%PDF-");
  if (pdf < 0) return -1;
  int xref = findKey(bytes, count, pdf + 5, count, "xref");
  if (xref < 0) return 0;
  struct Key {
    const char* text;
    long long minimum;
  };
  static const Key keys[] = {{"/Sorted ", 2}, {"/N ", 1}, {"/L0 ", 1}, {"/LN ", 1}};
  for (const Key& key : keys) {
    int at = findKey(bytes, xref, pdf + 5, xref, key.text);
    if (at < 0) return 0;
    long long value = readValue(bytes, xref, at + (int)strlen(key.text));
    if (value < key.minimum) return 0;
  }
  return xref;
}

namespace {
int partLength(const char* bytes, int count, const char* key) {
  if (!bytes || count <= 14) return -1;
  int at = findKey(bytes, count, 0, count - 14, key);
  if (at < 0) return -1;
  return (int)readValue(bytes, count, at + 4);
}
}  // namespace

int GetSortedFirstPartLength(const char* bytes, int count) { return partLength(bytes, count, "/L0 "); }

int GetSortedLastPartLength(const char* bytes, int count) { return partLength(bytes, count, "/LN "); }
