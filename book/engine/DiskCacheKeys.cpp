/*
 * Builds the text keys of the disk cache and reads slice keys back. Fields are joined by dashes,
 * with P for whole pages and B for slices, and the page number comes early so that a prefix can
 * select all entries of a page. ParseSlice depends on the field order that Slice prints, so the
 * two must change together, along with the prefixes.
 */
#include "book/engine/DiskCacheKeys.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace DiskCacheKeys {

namespace {
const int depth = 24;

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
  char buffer[512];
  va_list args;
  va_start(args, pattern);
  int n = vsnprintf(buffer, sizeof buffer, pattern, args);
  va_end(args);
  // vsnprintf returns the length the full text would have had, so a cut text is limited to the 511
  // characters really written; an error gives an empty string.
  return std::string(buffer, n < 0 ? 0 : n < (int)sizeof buffer ? n : (int)sizeof buffer - 1);
}

// A box edge as the key prints it; values no page has are clamped so that the text stays short.
double edge(double v) { return v != v ? 0 : v < -1e12 ? -1e12 : v > 1e12 ? 1e12 : v; }
}  // namespace

int ResolutionField(double dpi) {
  double v = dpi * 100;
  // NaN fails both comparisons and becomes 0. The range is tested before the cast, which is
  // undefined for values outside int.
  if (!(v > INT_MIN && v < INT_MAX)) return v > 0 ? INT_MAX : 0;
  return (int)v;
}

std::string WholePage(int page, double dpi, int rotation, const double* box, int layerRevision) {
  return format("P-%d-%d-%d-%d-%.3f-%.3f-%.3f-%.3f-%d", depth, page, ResolutionField(dpi), rotation,
                edge(box[0]), edge(box[1]), edge(box[2]), edge(box[3]), layerRevision);
}

std::string Slice(int page, double dpi, int rotation, int left, int top, int right, int bottom,
                  int layerRevision) {
  return format("B-%d-%d-%d-%d-%d-%d-%d-%d-%d", depth, page, ResolutionField(dpi), rotation, left, top, right,
                bottom, layerRevision);
}

std::string WholePagePrefix(int page) { return format("P-%d-%d-", depth, page); }

std::string SlicePrefix(int page) { return format("B-%d-%d-", depth, page); }

bool ParseSlice(const std::string& key, int* resolution, int* left, int* top, int* right, int* bottom) {
  std::vector<std::string> fields;
  size_t from = 0;
  for (;;) {
    size_t dash = key.find('-', from);
    fields.push_back(key.substr(from, dash == std::string::npos ? std::string::npos : dash - from));
    if (dash == std::string::npos) break;
    from = dash + 1;
  }
  // B, depth, page, resolution, rotation, left, top, right, bottom (layer revision after).
  if (fields.size() < 9) return false;
  // Rotation, field 4, is skipped: "B-24-5-15000-0-0-256-512-768-3" gives resolution 15000 and
  // edges 0, 256, 512, 768.
  int* out[5] = {resolution, left, top, right, bottom};
  const int at[5] = {3, 5, 6, 7, 8};
  for (int i = 0; i < 5; ++i) {
    const std::string& f = fields[at[i]];
    // strtol would read an empty field as 0 without complaint.
    if (f.empty()) return false;
    char* end = nullptr;
    long v = strtol(f.c_str(), &end, 10);
    // Refuses trailing characters and values beyond int. Outputs are written as the fields are
    // read, so after false some may already have changed.
    if (*end || v < INT_MIN || v > INT_MAX) return false;
    *out[i] = (int)v;
  }
  return true;
}

}  // namespace DiskCacheKeys
