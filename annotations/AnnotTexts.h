// Texts the annotations make: PDF text strings as wide text, annotation ids and captions.
#pragma once

#include <cstdint>
#include <string>

class ByteString;

namespace kv::annot {

// The decoded text of a PDF text string (UTF-16 with a byte-order mark, or PDFDocEncoding),
// ended at the first U+0000; "" for null. Units are UTF-16 on every build.
std::wstring PdfTextToWide(const ByteString* text);

// The 32 upper-case hexadecimal digits of a GUID (its first field, second, third, then its
// eight last bytes in order, no braces or dashes); "" for the all-zero GUID, which is no id.
std::wstring FormatAnnotId(uint32_t data1, uint16_t data2, uint16_t data3, const uint8_t data4[8]);

// "[author]" followed by the modification time as "[%Y-%m-%d %H:%M]" in local time.
std::wstring CaptionText(const std::wstring& author, int64_t modified);

}  // namespace kv::annot
