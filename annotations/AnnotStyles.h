// The named styles an annotation's border and line ends take: the line-ending names by their
// style numbers, and the dash presets a user picks from (every other pattern is a loaded one).
#pragma once

namespace kv::annot {

// Line-ending styles 0 (none) to 9, by number.
constexpr int kLineEndingCount = 10;
// The name of style n ("" for 0), or null outside 0 to 9.
const wchar_t* LineEndingName(int n);
// The style a stored name stands for, its letter case ignored; 0 for an empty or unknown name.
int LineEndingNumber(const wchar_t* name);

// Dash presets 1 to 6; 0 is solid.
constexpr int kDashPresetCount = 6;
// The lengths of preset n (1 to 6) and their count (2 or 4); 0 for any other number.
int DashPreset(int n, const double** lengths);
// The preset whose lengths equal count lengths exactly, or -1 when none does.
int MatchDashPreset(const double* lengths, int count);

}  // namespace kv::annot
