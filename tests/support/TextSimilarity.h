#pragma once
// How alike two extracted texts are, whitespace left out: line breaks, spaces and blank lines are
// where extractors differ by design (joined paragraphs, columns, spacing), the characters and
// their order are what a reader copies.
#include <cstdint>
#include <string>
#include <vector>

// The code points of UTF-8 text without whitespace (and without the form feeds between pages)
// and without U+FFFD, the mark of a glyph whose character is unknown.
std::vector<uint32_t> TextCodePoints(const std::string& utf8);
// 2 x the longest common subsequence / the total length: 1 for equal texts (and for two empty
// ones), 0 for texts without a character in common.
double OrderedSimilarity(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);
// The same over the characters as a multiset, order left out.
double UnorderedSimilarity(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);
