// The player settings an authored document carries in its catalog, under /PieceInfo
// /TavroPlayer /Private: one entry per setting, its key the whole dotted text. Every reader
// takes that dictionary (anything else reads as no settings) and answers its default for an
// entry that is missing, of another type or out of its range.
#pragma once

class PdfObject;

namespace kv::book {

// The entry when it is an integer, else the default.
int PlayerSettingInt(const PdfObject& settings, const char* key, int defaultValue);
// "QA.CheckOnClick": 1 or 0 for a boolean, else -1.
int PlayerCheckOnClick(const PdfObject& settings);
// 0 unless the entry is an array. values null: the array's length. Otherwise values has room
// for three: each of the first three items that is an integer is stored at its own index
// (other slots stay); the number stored.
int PlayerSettingIntArray(const PdfObject& settings, const char* key, int* values);
// An entry of exactly three integers as a colour 0x00BBGGRR (the low byte of each), else -1.
int PlayerSettingColor(const PdfObject& settings, const char* key);
// "Subtitle.Highlight.Alpha" when 0 to 100, else 80.
int PlayerSubtitleAlpha(const PdfObject& settings);

}  // namespace kv::book
