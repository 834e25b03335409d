#pragma once

// PDFDocEncoding, the single-byte encoding of PDF text strings without a byte-order mark.

// The Unicode value of a byte (0 for the undefined codes 0x7F, 0x9F and 0xAD).
unsigned pdfDocEncodingToUnicode(unsigned char byte);
// The byte for a UTF-16 unit, or 0 when PDFDocEncoding has none.
unsigned char unicodeToPdfDocEncoding(unsigned unit);
// Output routine of the built-in "PDFDOC" Unicode map: writes one byte and answers 1, or
// writes nothing and answers 0 (no code, a code above 0xFFFF, or no room).
int mapUnicodeToPdfDoc(unsigned code, char* buffer, int size);
