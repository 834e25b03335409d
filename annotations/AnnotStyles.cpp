/*
 * Two fixed tables answer lookups in both directions: a number picks a name or dash pattern, and a
 * linear search of the same table turns a name or pattern back into its number. Table order is the
 * numbering, so moving an entry changes what its number means. Returned pointers refer to static
 * arrays, which callers must not free.
 */
#include "annotations/AnnotStyles.h"

namespace kv::annot {

namespace {

const wchar_t* const kLineEndings[kLineEndingCount] = {
    L"",     L"OpenArrow", L"ClosedArrow", L"ROpenArrow", L"RClosedArrow",
    L"Butt", L"Diamond",   L"Circle",      L"Square",     L"Slash"};

const double kDash1[] = {2, 2};
const double kDash2[] = {3, 3};
const double kDash3[] = {4, 4};
const double kDash4[] = {4, 3, 2, 3};
const double kDash5[] = {4, 3, 16, 3};
const double kDash6[] = {8, 4, 4, 4};

struct Preset {
  const double* lengths;
  int count;
};
// Preset n sits at index n - 1, since solid (0) has no entry. Each count must equal its array's
// length, as callers get a bare pointer.
const Preset kPresets[kDashPresetCount] = {{kDash1, 2}, {kDash2, 2}, {kDash3, 2},
                                           {kDash4, 4}, {kDash5, 4}, {kDash6, 4}};

// ASCII letters only: the names are ASCII, and a wide upper case of another script must not
// make a foreign name match.
wchar_t lowerAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? (wchar_t)(c - L'A' + L'a') : c; }

bool sameIgnoringCase(const wchar_t* a, const wchar_t* b) {
  for (; *a && *b; ++a, ++b)
    if (lowerAscii(*a) != lowerAscii(*b)) return false;
  // True only when both strings end together, so "Circle" does not match "Circles".
  return *a == *b;
}

}  // namespace

const wchar_t* LineEndingName(int n) { return n >= 0 && n < kLineEndingCount ? kLineEndings[n] : nullptr; }

int LineEndingNumber(const wchar_t* name) {
  if (!name || !*name) return 0;
  for (int n = 1; n < kLineEndingCount; ++n)
    if (sameIgnoringCase(name, kLineEndings[n])) return n;
  return 0;
}

int DashPreset(int n, const double** lengths) {
  if (n < 1 || n > kDashPresetCount) {
    if (lengths) *lengths = nullptr;
    return 0;
  }
  if (lengths) *lengths = kPresets[n - 1].lengths;
  return kPresets[n - 1].count;
}

int MatchDashPreset(const double* lengths, int count) {
  for (int n = 1; n <= kDashPresetCount; ++n) {
    const Preset& p = kPresets[n - 1];
    if (p.count != count) continue;
    bool same = true;
    // Exact comparison: {3, 3} gives 2, but {3, 3.001} gives -1.
    for (int i = 0; i < count && same; ++i) same = lengths[i] == p.lengths[i];
    if (same) return n;
  }
  return -1;
}

}  // namespace kv::annot
