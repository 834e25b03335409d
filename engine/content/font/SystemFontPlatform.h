#pragma once

class ByteString;

// What the system font list needs of the operating system. Windows answers from the system
// (default language, ANSI code page, the shell's fonts folder, the font registry); other
// systems use English, UTF-8 and have neither a fonts folder nor a registry.

// The language id of the system's default language (0x0409 where there is none).
int systemDefaultLanguageId();
// A UTF-16BE name (after the mark FE FF) in the system's narrow code page, or null when
// the conversion yields nothing.
ByteString* utf16NameToNarrow(const ByteString* utf16WithMark);
// A name in the system's narrow code page as UTF-8 (for building file paths), or null when
// it does not fit a file name of 260 UTF-16 units.
ByteString* narrowNameToUtf8(const ByteString* name);
// The system's fonts folder, or null.
ByteString* systemFontsFolder();
