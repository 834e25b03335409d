// The text work of the helpers that windows all over the viewer share, as plain functions:
// "#RRGGBB" colours, hexadecimal texts of bytes (the stored window placement, a command-line
// cookie), file-dialog filter items, the default name of a saved copy, splitting a text into
// pieces and the command that hands an address to the browser.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/text/BrowserCommand.h"
#include "services/text/HexColor.h"

namespace kv::app {

// The colour texts are shared with the annotation exchange files.
using kv::services::hexDigitValue;
using kv::services::parseHexColor;

// length / 2 bytes from pairs of hexadecimal digits; nothing when a digit of those pairs is
// not hexadecimal (a trailing odd digit is dropped unread).
std::optional<std::vector<uint8_t>> hexToBytes(std::wstring_view text);
// Two upper-case digits a byte.
std::wstring bytesToHex(const uint8_t* bytes, size_t count);
// One character (0-255) per two digits; an odd last digit is dropped.
std::wstring hexDecodeString(std::wstring_view text);

// The filter's "description|pattern|" items appended to items; answers their count.
size_t splitFilterString(std::wstring_view filter, std::vector<std::wstring>& items);
// The 1-based index of the first item that names the extension as "|*.ext|" (ignoring case),
// the item count when none does.
size_t findFilterIndex(const std::vector<std::wstring>& items, std::wstring_view extension);

// The default file name of a copy: the display name (else the source path) without folders,
// without an extension equal to `extension`, with characters that file names cannot hold
// made '_', followed by `extension`; the file path when both names are empty.
std::wstring makeDefaultSaveName(std::wstring_view filePath, std::wstring_view displayName,
                                 std::wstring_view sourcePath, std::wstring_view extension);

// Appends every non-empty piece between delimiters; answers how many were appended.
size_t splitToArray(std::wstring_view text, std::wstring_view delimiter, std::vector<std::wstring>& items);

// The command line that opens the address with the browser whose open command is given (the
// address as one quoted argument).
using kv::services::browserCommandLine;

}  // namespace kv::app
