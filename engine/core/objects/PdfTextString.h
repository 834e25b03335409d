#pragma once

class ByteString;

// PDF text strings (UTF-16 with a byte-order mark, or PDFDocEncoding) and the application's
// wide text (NUL-terminated UTF-16 units in wchar_t; a 32-bit wchar_t holds one unit each).

// Decodes into UTF-16 units (CR and CR LF become LF) and answers the character count.
// Stores units while fewer than capacity are stored, then a NUL when there is room; with a
// null buffer it only counts.
int pdfTextToWide(const ByteString* text, wchar_t* buffer, int capacity);
// A new wide text (delete[]); a null string gives an empty text.
wchar_t* pdfTextToNewWide(const ByteString* text);
// The same, deleting the string.
wchar_t* pdfTextToNewWideTaking(ByteString* text);

// A new PDF text string for wide text, in the encoding of a resident Unicode map: "PDFDOC",
// "UCS-2" (FE FF + UTF-16BE), "UCS-2LE" (FF FE + UTF-16LE), "UTF-8" (EF BB BF + UTF-8), or
// "Latin1", "ASCII7", "Symbol", "ZapfDingbats" (their bytes, without a mark). Characters
// without a code in the chosen encoding are left out. null, or a name no map has, chooses
// PDFDocEncoding when every character has a byte there (and the text does not begin like a
// byte-order mark, U+00FE U+00FF or U+00FF U+00FE), else UCS-2.
ByteString* makePdfTextString(const wchar_t* text, const char* encoding);

// Reaches the engine's resident Unicode maps by name for makePdfTextString: appends the bytes
// of every unit of text in that encoding to out and answers true, or false when no map has
// the name. The engine settings install it while they live (the maps are theirs).
typedef bool (*ResidentTextEncoder)(const char* encoding, const wchar_t* text, ByteString* out);
extern ResidentTextEncoder residentTextEncoder;

// Character comparisons use the raw values: UTF-16 units, or PDFDocEncoding bytes as 0..255.
// The sign of (wide - string) at the first difference; an ended side counts as lower.
int comparePdfTextWithWide(const wchar_t* wide, const ByteString* text);
// The character index of the first occurrence of wide in text, or -1.
int findWideInPdfText(const ByteString* text, const wchar_t* wide);
