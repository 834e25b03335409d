#pragma once

class ByteString;

// Entries of the program's string table that the engine shows to the user.
enum EngineStringId {
  // "Unsupported version/revision(%d/%d) of the standard security."
  engineStringUnsupportedSecurity = 3204,
  // "Standard Security(Password Security)"
  engineStringStandardSecurityName = 3205,
  // "The security information of the document was wrong or you have no permission to open
  // the document."
  engineStringBadSecurityInfo = 3211
};

// The program's string table as the engine sees it: UTF-16 texts by id. The application
// installs the table of its resources; until it does, the engine's own English texts of the
// entries above serve.
class EngineStrings {
public:
  virtual ~EngineStrings() = default;

  // The NUL-terminated UTF-16 text of an entry, or null when the table has none.
  virtual const char16_t* getText(int id) = 0;

  // Makes table the one the engine reads (null: the built-in texts); the caller keeps it
  // alive while it is installed. Answers the one installed before (null for the built-in).
  static EngineStrings* install(EngineStrings* table);
  // The table in use, the built-in one when none is installed.
  static EngineStrings* installed();
};

// A new string with the entry's text as a PDF text string (the bytes FE FF, then each UTF-16
// unit high byte first); empty when the entry is missing or empty.
ByteString* LoadEngineString(int id);
// The same for the entry's text with its printf-style placeholders filled from the values
// (as the C library formats them; a %s value is UTF-8 text).
ByteString* FormatEngineString(int id, ...);
