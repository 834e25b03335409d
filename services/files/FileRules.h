// The platform-free rules of the file, folder and URL helpers: the document key, URL
// recognition and splitting, splitting at delimiter characters, skin paths, work-folder
// name suffixes and the destination corners of a turned image. The Windows functions in
// FileUtils.h call these; the native tests check them directly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::files {

// Document keys hash at most this many characters of the path.
constexpr size_t kDocumentKeyMaxChars = 1000;
// Local paths of this length or more never get the modification-time suffix.
constexpr size_t kDocumentKeyMaxLocalPath = 260;

// True when the text starts with "http://" or "https://", in any case.
bool isHttpURL(std::wstring_view text);

// Whether the path is one whose key carries the file's modification time: not an HTTP
// URL and shorter than 260 characters.
bool documentKeyWantsTime(std::wstring_view path);

// The text whose digest is the document key: the path cut to 1000 characters, then
// "-" and the low 32 bits of the modification time as a signed number when one is given.
std::wstring documentKeySource(std::wstring_view path, std::optional<int64_t> modified);

// 32 upper-case hexadecimal digits of the MD5 digest of the text's UTF-16LE code units.
std::wstring documentKeyDigest(std::wstring_view text);

// Splits "scheme://host[:port]/path". Returns true only when all three parts were found;
// on false the parts found so far are set and the rest are empty.
bool parseURL(std::wstring_view url, std::wstring& scheme, std::wstring& host, std::wstring& path);

// Splits the text at its first character from `delimiters`; trailing delimiters leave the
// head and leading ones the tail. Without a delimiter the head is the whole text.
void splitString(std::wstring_view text, std::wstring& head, std::wstring& tail,
                 std::wstring_view delimiters);

// The content folder followed directly by the relative path with "/" turned into "\".
std::wstring makeSkinPath(std::wstring_view contentFolder, std::wstring_view relative);

// Whether the path names the root of a volume, however it is spelled: "C:", "C:\", "c:/",
// "C:\\\", "C:\.\", "C:\x\..", "\\?\C:\", "\\.\C:", "\", "\\server\share\",
// "\\?\UNC\server\share" (separators repeated or mixed, "." and ".." resolved). An empty path
// counts as one (it means the current folder, which may be a root).
bool isVolumeRoot(std::wstring_view path);

// "-" + the process id as 8 upper-case and the thread id as 8 lower-case hex digits.
std::wstring tempNameSuffix(uint32_t processId, uint32_t threadId);

// Where the image's upper-left, upper-right and lower-left corners go when it is drawn
// into x, y, width, height turned by `degrees` clockwise (a multiple of 90; negative
// angles are normalised). Returns false for multiples of 360 (a plain draw serves).
struct Point
{
    float x, y;
};
bool rotatedCorners(int degrees, float x, float y, float width, float height, Point corners[3]);

}  // namespace kv::files
