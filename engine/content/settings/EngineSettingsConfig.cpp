/*
 * Reads configuration text and turns its lines into changes to the fields of EngineSettings. Text
 * flows from parseFile through parseLine to splitLine, whose words go first to parseTableCommand
 * and then, if that returns false, to parseValueCommand; a command that neither knows ends in
 * reportUnknown. An include command feeds another file back into parseFile, so lines take effect
 * in the order in which they are met across nested files. The words live only while their line is
 * handled, so text that a setting keeps is a copy. A refused line is reported and reading goes on
 * with the next one.
 */
#include <cstring>

#include "engine/content/settings/EngineSettings.h"
#include "engine/content/settings/KeyBinding.h"
#include "engine/content/function/PostScriptTokenizer.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/base/EnginePaths.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/base/ScopedLoopGuard.h"
#include "engine/core/base/StringHashMap.h"

// The configuration language: one command per line, words separated by white space.

namespace {

// The C library's isspace in the "C" locale, independent of the locale the program runs in.
bool isConfigSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The index is not checked here, so callers look at words->length first.
ByteString* wordAt(PtrList* words, int i) { return (ByteString*)words->items[i]; }

// The placeholders must fit their arguments: the command name is a C string for {0:s}, the file
// name a ByteString for {1:t}.
void badCommand(const char* name, const ByteString* fileName, int lineNumber) {
  reportError(errConfigError, -1, "Bad '{0:s}' config file command ({1:t}:{2:d})", name, fileName,
              lineNumber);
}

// Accepts an optional leading minus and then decimal digits only, so "-12" passes while "+5" and
// "1e3" fail. An empty word is refused.
bool isInteger(const ByteString* word) {
  const char* p = word->data;
  if (word->length == 0) {
    return false;
  }
  if (*p == '-') {
    ++p;
  }
  for (; *p; ++p) {
    if (*p < '0' || *p > '9') {
      return false;
    }
  }
  // The scan stops at the first NUL byte. Comparing the distance covered with the stored length
  // refuses a word that holds a NUL before its end.
  return p - word->data == word->length;
}

// The same scan as isInteger, with points also let through: "0.25" passes, an exponent such as
// "1e3" does not.
bool isReal(const ByteString* word) {
  const char* p = word->data;
  if (word->length == 0) {
    return false;
  }
  if (*p == '-') {
    ++p;
  }
  for (; *p; ++p) {
    if ((*p < '0' || *p > '9') && *p != '.') {
      return false;
    }
  }
  return p - word->data == word->length;
}

// The value that the C library's atof gives for a word that isReal accepted (digits and
// points only, reading stops at a second point), without depending on the locale.
double realValue(const char* p) {
  bool negative = *p == '-';
  if (negative) {
    ++p;
  }
  // Each digit moves the earlier ones up one decimal place, so "12" goes from 1 to 1 * 10 + 2 =
  // 12.
  double value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
  }
  if (*p == '.') {
    // The weight of the next digit, a tenth of the one before. For "-12.5" the value is 12 here, 5
    // * 0.1 brings it to 12.5, and the sign is put on at the end.
    double scale = 0.1;
    for (++p; *p >= '0' && *p <= '9'; ++p) {
      value += (*p - '0') * scale;
      scale *= 0.1;
    }
  }
  return negative ? -value : value;
}

// A command that takes yes or no. The member pointer lets one loop in parseValueCommand set
// whichever field the row names, so a switch for an existing bool field needs only a row in
// switchCommands.
struct SwitchCommand {
  const char* command;
  bool EngineSettings::*member;
  // Can differ from command: a bad psEmbedType1Fonts line is reported as psEmbedType1.
  const char* name;  // in messages
};

const SwitchCommand switchCommands[] = {
    {"psCrop", &EngineSettings::psCrop, "psCrop"},
    {"psExpandSmaller", &EngineSettings::psExpandSmaller, "psExpandSmaller"},
    {"psShrinkLarger", &EngineSettings::psShrinkLarger, "psShrinkLarger"},
    {"psCenter", &EngineSettings::psCenter, "psCenter"},
    {"psDuplex", &EngineSettings::psDuplex, "psDuplex"},
    {"psEmbedType1Fonts", &EngineSettings::psEmbedType1, "psEmbedType1"},
    {"psEmbedTrueTypeFonts", &EngineSettings::psEmbedTrueType, "psEmbedTrueType"},
    {"psEmbedCIDPostScriptFonts", &EngineSettings::psEmbedCIDPostScript, "psEmbedCIDPostScript"},
    {"psEmbedCIDTrueTypeFonts", &EngineSettings::psEmbedCIDTrueType, "psEmbedCIDTrueType"},
    {"psFontPassthrough", &EngineSettings::psFontPassthrough, "psFontPassthrough"},
    {"psPreload", &EngineSettings::psPreload, "psPreload"},
    {"psOPI", &EngineSettings::psOPI, "psOPI"},
    {"psASCIIHex", &EngineSettings::psASCIIHex, "psASCIIHex"},
    {"psUncompressPreloadedImages", &EngineSettings::psUncompressPreloadedImages,
     "psUncompressPreloadedImages"},
    {"psRasterMono", &EngineSettings::psRasterMono, "psRasterMono"},
    {"psAlwaysRasterize", &EngineSettings::psAlwaysRasterize, "psAlwaysRasterize"},
    {"textPageBreaks", &EngineSettings::textPageBreaks, "textPageBreaks"},
    {"textKeepTinyChars", &EngineSettings::textKeepTinyChars, "textKeepTinyChars"},
    {"continuousView", &EngineSettings::continuousView, "continuousView"},
    {"enableT1lib", &EngineSettings::enableT1lib, "enableT1lib"},
    {"enableFreeType", &EngineSettings::enableFreeType, "enableFreeType"},
    {"disableFreeTypeHinting", &EngineSettings::disableFreeTypeHinting, "disableFreeTypeHinting"},
    {"antialias", &EngineSettings::antialias, "antialias"},
    {"vectorAntialias", &EngineSettings::vectorAntialias, "vectorAntialias"},
    {"antialiasPrinting", &EngineSettings::antialiasPrinting, "antialiasPrinting"},
    {"strokeAdjust", &EngineSettings::strokeAdjust, "strokeAdjust"},
    {"drawAnnotations", &EngineSettings::drawAnnotations, "drawAnnotations"},
    {"overprintPreview", &EngineSettings::overprintPreview, "overprintPreview"},
    {"mapNumericCharNames", &EngineSettings::mapNumericCharNames, "mapNumericCharNames"},
    {"mapUnknownCharNames", &EngineSettings::mapUnknownCharNames, "mapUnknownCharNames"},
    {"printCommands", &EngineSettings::printCommands, "printCommands"},
    {"errQuiet", &EngineSettings::errQuiet, "errQuiet"},
};

// The operand has to pass isInteger; otherwise the field keeps its former value.
struct IntCommand {
  const char* command;
  int EngineSettings::*member;
};

const IntCommand intCommands[] = {
    {"screenSize", &EngineSettings::screenSize},
    {"screenDotRadius", &EngineSettings::screenDotRadius},
};

// Works as IntCommand does, with isReal as the test and realValue as the reader.
struct RealCommand {
  const char* command;
  double EngineSettings::*member;
};

const RealCommand realCommands[] = {
    {"psRasterResolution", &EngineSettings::psRasterResolution},
    {"screenGamma", &EngineSettings::screenGamma},
    {"screenBlackThreshold", &EngineSettings::screenBlackThreshold},
    {"screenWhiteThreshold", &EngineSettings::screenWhiteThreshold},
    {"minLineWidth", &EngineSettings::minLineWidth},
};

// The field owns its text: parseValueCommand deletes the old ByteString and stores a copy, so the
// field must hold either null or a heap object that nothing else frees.
struct TextCommand {
  const char* command;
  ByteString* EngineSettings::*member;
};

const TextCommand textCommands[] = {
    {"textEncoding", &EngineSettings::textEncoding},   {"initialZoom", &EngineSettings::initialZoom},
    {"launchCommand", &EngineSettings::launchCommand}, {"urlCommand", &EngineSettings::urlCommand},
    {"movieCommand", &EngineSettings::movieCommand},
};

struct WordValue {
  const char* word;
  int value;
};

// A command whose operand is one word of a fixed set, stored in the field as that word's number.
struct ChoiceCommand {
  const char* command;
  int EngineSettings::*member;
  // A row with fewer than six words leaves the rest zeroed, so word is null there and the search
  // has to test for it. psLevel fills all six, so a seventh word needs a larger array.
  WordValue choices[6];
};

// The numbering belongs to each command: textEOL starts at 0, screenType at 1.
const ChoiceCommand choiceCommands[] = {
    {"textEOL", &EngineSettings::textEOL, {{"unix", 0}, {"dos", 1}, {"mac", 2}}},
    {"screenType",
     &EngineSettings::screenType,
     {{"dispersed", 1}, {"clustered", 2}, {"stochasticClustered", 3}}},
    {"psLevel",
     &EngineSettings::psLevel,
     {{"level1", 0}, {"level1sep", 1}, {"level2", 2}, {"level2sep", 3}, {"level3", 4}, {"level3Sep", 5}}},
};

}  // namespace

// Cuts a line into words in one pass; psFile "my file.ps" gives the two words psFile and my
// file.ps. A blank line gives an empty list, and a pair of quotes with nothing inside gives a word
// of length zero. The caller owns both the list and the words.
PtrList* EngineSettings::splitLine(const char* line) {
  PtrList* words = new PtrList();
  const char* p = line;
  while (*p) {
    if (isConfigSpace(*p)) {
      ++p;
      continue;
    }
    const char* start;
    const char* end;
    // A quote counts only at the start of a word: a"b c splits into a"b and c. The other kind of
    // quote can stand inside, and there is no escape character. Without a closing quote the word
    // runs to the end of the line.
    if (*p == '"' || *p == '\'') {
      char quote = *p++;
      start = p;
      while (*p && *p != quote) {
        ++p;
      }
      end = p;
    } else {
      start = p;
      while (*p && !isConfigSpace(*p)) {
        ++p;
      }
      end = p;
    }
    // The word may have ended at the terminating NUL, and stepping over that would make the outer
    // loop read past the line. As a closing quote is consumed here, "a"b gives the words a and b
    // even without a space.
    if (*p) {
      ++p;  // the closing quote or the separator
    }
    words->append(new ByteString(start, (int)(end - start)));
  }
  return words;
}

// Leaves the file open for the caller to close. Each nested call has its own buffer and line
// count, so the outer file's numbering carries on unharmed after an include.
void EngineSettings::parseFile(const ByteString* fileName, FILE* file) {
  char buffer[512];
  int lineNumber = 1;
  while (readLineFromFile(buffer, 511, file)) {
    parseLine(buffer, fileName, lineNumber);
    ++lineNumber;
  }
}

void EngineSettings::parseLine(const char* line, const ByteString* fileName, int lineNumber) {
  PtrList* words = splitLine(line);
  // Tested after splitting, so white space may stand before the # of a comment line. A # further
  // along the line is an ordinary word.
  if (words->length > 0 && wordAt(words, 0)->data[0] != '#') {
    const ByteString* cmd = wordAt(words, 0);
    // Both parsers return true once they recognise the command, even if they refused its operands,
    // so reportUnknown runs only for names that neither claims.
    if (!parseTableCommand(cmd, words, fileName, lineNumber) &&
        !parseValueCommand(cmd, words, fileName, lineNumber)) {
      reportUnknown(cmd, fileName, lineNumber);
    }
  }
  // The list does not free its items, so they go one by one before it. This also runs for comment
  // lines and refused commands.
  for (int i = 0; i < words->length; ++i) {
    delete wordAt(words, i);
  }
  delete words;
}

namespace {

// Replaces the value of key in a table of owned ByteString values.
void replaceText(StringHashMap* table, const ByteString* key, const ByteString* value) {
  // Removing first keeps a single entry per key, so a later line for the same key wins. The value
  // that remove hands back is owned by the table's user, hence the delete.
  delete (ByteString*)table->remove(key);
  table->add(key->copy(), value->copy());
}

// Nothing looks for duplicates, so a folder named twice is listed twice.
void appendText(PtrList* list, const ByteString* text) { list->append(text->copy()); }

}  // namespace

// Commands that name files and folders, fonts and key bindings. False for any other command.
bool EngineSettings::parseTableCommand(const ByteString* cmd, PtrList* words, const ByteString* fileName,
                                       int lineNumber) {
  // Counts the command word too, so a test against 2 asks for exactly one operand.
  int n = words->length;
  if (!cmd->compare("include")) {
    parseInclude(words, fileName, lineNumber);
  } else if (!cmd->compare("nameToUnicode")) {
    if (n != 2) {
      badCommand("nameToUnicode", fileName, lineNumber);
    } else {
      parseNameToUnicode(wordAt(words, 1));
    }
  } else if (!cmd->compare("cidToUnicode") || !cmd->compare("unicodeToUnicode") ||
             !cmd->compare("unicodeMap")) {
    if (n != 3) {
      badCommand(cmd->data, fileName, lineNumber);
    } else {
      // The three commands share the form "command key file" and differ only in the table they
      // fill. The last branch can only be unicodeMap, as the outer condition let no other name in.
      StringHashMap* table = !cmd->compare("cidToUnicode")       ? cidToUnicodeFiles
                             : !cmd->compare("unicodeToUnicode") ? unicodeToUnicodeFiles
                                                                 : unicodeMapFiles;
      replaceText(table, wordAt(words, 1), wordAt(words, 2));
    }
  } else if (!cmd->compare("cMapDir")) {
    if (n != 3) {
      badCommand("cMapDir", fileName, lineNumber);
    } else {
      // Each key has its own folder list, created by the first line that names it. Later lines
      // append to it, so "cMapDir A /x" and then "cMapDir A /y" make findCMapFile try /x before
      // /y.
      PtrList* list = (PtrList*)cMapDirs->lookup(wordAt(words, 1));
      if (!list) {
        list = new PtrList();
        cMapDirs->add(wordAt(words, 1)->copy(), list);
      }
      appendText(list, wordAt(words, 2));
    }
  } else if (!cmd->compare("toUnicodeDir") || !cmd->compare("fontDir")) {
    if (n != 2) {
      badCommand(cmd->data, fileName, lineNumber);
    } else {
      appendText(!cmd->compare("fontDir") ? fontDirs : toUnicodeDirs, wordAt(words, 1));
    }
  } else if (!cmd->compare("fontFile") || !cmd->compare("displayFontTT") ||
             !cmd->compare("displayNamedCIDFontTT")) {
    // Several spellings fill the same table, so a font name set through one of them blocks a later
    // line that uses another. Messages show the fixed name passed here, not the spelling in the
    // file.
    parseFontFile(words, fontFiles, "fontFile", fileName, lineNumber);
  } else if (!cmd->compare("fontFileCC") || !cmd->compare("displayCIDFontTT")) {
    parseFontFile(words, fontFilesCC, "fontFileCC", fileName, lineNumber);
  } else if (!cmd->compare("psFile")) {
    if (n != 2) {
      badCommand("psFile", fileName, lineNumber);
    } else {
      // The old text is owned, so it is freed before the copy takes its place.
      delete psFile;
      psFile = wordAt(words, 1)->copy();
    }
  } else if (!cmd->compare("tempDir")) {
    if (n == 2) {
      setTempDir(wordAt(words, 1)->data);
    }
  } else if (!cmd->compare("psPaperSize")) {
    parsePSPaperSize(words, fileName, lineNumber);
  } else if (!cmd->compare("psImageableArea")) {
    parsePSImageableArea(words, fileName, lineNumber);
  } else if (!cmd->compare("psResidentFont")) {
    parsePSResidentFont(words, fileName, lineNumber);
  } else if (!cmd->compare("psResidentFont16")) {
    parsePSResidentFont16(words, psResidentFonts16, "psResidentFont16", fileName, lineNumber);
  } else if (!cmd->compare("psResidentFontCC")) {
    parsePSResidentFont16(words, psResidentFontsCC, "psResidentFontCC", fileName, lineNumber);
  } else if (!cmd->compare("bind")) {
    parseBind(words, fileName, lineNumber);
  } else if (!cmd->compare("unbind")) {
    parseUnbind(words, fileName, lineNumber);
  } else {
    return false;
  }
  return true;
}

// Switches, numbers, texts and words from a fixed set. False for any other command.
bool EngineSettings::parseValueCommand(const ByteString* cmd, PtrList* words, const ByteString* fileName,
                                       int lineNumber) {
  int n = words->length;
  // Null for a missing operand and for surplus ones alike, so the loops below need one test for
  // both and report either as a bad command.
  const ByteString* operand = n == 2 ? wordAt(words, 1) : nullptr;
  // A match returns at once, and a refused operand leaves the field as it was.
  for (const SwitchCommand& sw : switchCommands) {
    if (!cmd->compare(sw.command)) {
      if (operand && !operand->compare("yes")) {
        this->*sw.member = true;
      } else if (operand && !operand->compare("no")) {
        this->*sw.member = false;
      } else {
        badCommand(sw.name, fileName, lineNumber);
      }
      return true;
    }
  }
  for (const IntCommand& ic : intCommands) {
    if (!cmd->compare(ic.command)) {
      if (operand && isInteger(operand)) {
        this->*ic.member = parseDecimalInt(operand->data);
      } else {
        badCommand(ic.command, fileName, lineNumber);
      }
      return true;
    }
  }
  for (const RealCommand& rc : realCommands) {
    if (!cmd->compare(rc.command)) {
      if (operand && isReal(operand)) {
        this->*rc.member = realValue(operand->data);
      } else {
        badCommand(rc.command, fileName, lineNumber);
      }
      return true;
    }
  }
  for (const TextCommand& tc : textCommands) {
    if (!cmd->compare(tc.command)) {
      if (operand) {
        delete (this->*tc.member);
        this->*tc.member = operand->copy();
      } else {
        badCommand(tc.command, fileName, lineNumber);
      }
      return true;
    }
  }
  for (const ChoiceCommand& cc : choiceCommands) {
    if (!cmd->compare(cc.command)) {
      // Needed because the stored number cannot show a failed search: 0 is a valid value, for
      // example for "textEOL unix".
      bool found = false;
      for (const WordValue& choice : cc.choices) {
        if (operand && choice.word && !operand->compare(choice.word)) {
          this->*cc.member = choice.value;
          found = true;
          break;
        }
      }
      if (!found) {
        badCommand(cc.command, fileName, lineNumber);
      }
      return true;
    }
  }
  return false;
}

// The general message goes out first, then a hint for a few names that get further explanation. No
// setting changes.
void EngineSettings::reportUnknown(const ByteString* cmd, const ByteString* fileName, int lineNumber) {
  reportError(errConfigError, -1, "Unknown config file command '{0:t}' ({1:t}:{2:d})", cmd, fileName,
              lineNumber);
  if (!cmd->compare("displayFontX") || !cmd->compare("displayNamedCIDFontX") ||
      !cmd->compare("displayCIDFontX")) {
    reportError(errConfigError, -1, "Ovix no longer supports X fonts");
  } else if (!cmd->compare("t1libControl") || !cmd->compare("freetypeControl")) {
    reportError(errConfigError, -1,
                "The t1libControl and freetypeControl options have been replaced by the "
                "enableT1lib, enableFreeType, and antialias options");
  } else if (!cmd->compare("fontpath") || !cmd->compare("fontmap")) {
    reportError(errConfigError, -1, "The config file format has changed since Ovix 0.9x");
  }
}

void EngineSettings::parseInclude(PtrList* words, const ByteString* fileName, int lineNumber) {
  if (words->length != 2) {
    badCommand("include", fileName, lineNumber);
    return;
  }
  const ByteString* included = wordAt(words, 1);
  // The guard has to stay in scope until parseFile returns, because the recursion through
  // parseLine and parseTableCommand back to this method happens inside that call. A file that
  // includes itself is refused at the depth limit instead of running the stack out.
  ScopedLoopGuard including(includeDepth, maxIncludeDepth);
  if (!including.entered()) {
    reportError(errConfigError, -1, "Config files include each other too deeply: '{0:t}' ({1:t}:{2:d})",
                included, fileName, lineNumber);
    return;
  }
  // The path is handed on as the line gives it, not joined with the folder of the including file.
  FILE* f = openFileUtf8(included->data, "r");
  if (!f) {
    reportError(errConfigError, -1, "Couldn't find included config file: '{0:t}' ({1:t}:{2:d})", included,
                fileName, lineNumber);
    return;
  }
  // Passing the included name makes messages point into that file. The name belongs to the outer
  // line's words, which parseLine deletes only after this call has returned.
  parseFile(included, f);
  fclose(f);
}

// Reads lines made of a hexadecimal number and a glyph name: "0041 A" adds A with the value 0x41,
// which is 65. A line without both words, a blank one included, is reported and skipped, and
// reading goes on.
void EngineSettings::parseNameToUnicode(const ByteString* name) {
  FILE* f = openFileUtf8(name->data, "r");
  if (!f) {
    reportError(errConfigError, -1, "Couldn't open 'nameToUnicode' file '{0:t}'", name);
    return;
  }
  char buffer[256];
  int lineNumber = 1;
  while (readLineFromFile(buffer, (int)sizeof(buffer), f)) {
    static const char separators[] = " \t\r\n";
    char* p = buffer + strspn(buffer, separators);
    char* codeWord = p;
    p += strcspn(p, separators);
    char* glyphName = p + strspn(p, separators);
    // The end of the second word is cut before the end of the first. With a NUL already at p, the
    // strspn that starts from p would stop at once and glyphName would be empty.
    glyphName[strcspn(glyphName, separators)] = '\0';
    *p = '\0';
    unsigned u;
    // A first word that is not hexadecimal gives the name no value rather than a guess.
    if (!*codeWord || !*glyphName || !scanHexNumber(codeWord, &u, nullptr)) {
      reportError(errConfigError, -1, "Bad line in 'nameToUnicode' file ({0:t}:{1:d})", name, lineNumber);
    } else {
      nameToUnicode.add(glyphName, (int)u);
    }
    ++lineNumber;
  }
  fclose(f);
}

// Adds one font name with its file. Unlike replaceText, a repeated name keeps its first entry. A
// file that does not open leaves no entry, so a later line for the same name can still supply one.
void EngineSettings::parseFontFile(PtrList* words, StringHashMap* table, const char* cmdName,
                                   const ByteString* fileName, int lineNumber) {
  if (words->length != 3 && words->length != 4) {
    badCommand(cmdName, fileName, lineNumber);
    return;
  }
  const ByteString* fontName = wordAt(words, 1);
  const ByteString* file = wordAt(words, 2);
  if (table->lookup(fontName)) {
    return;  // the first definition of a name stays
  }
  // Opened only to find out whether it can be read; the table keeps the file's name, not the
  // handle.
  FILE* f = openFileUtf8(file->data, "rb");
  if (!f) {
    reportError(errConfigError, -1, "No display font ({0:t}:{1:t})", fontName, file);
    return;
  }
  fclose(f);
  FontFileRecord* record = new FontFileRecord;
  record->fileName = file->copy();
  // An optional fourth word picks the face: "fontFile F a.ttc 2" gives index 2, and without the
  // last word the index is 0.
  record->faceIndex = words->length == 4 ? parseDecimalInt(wordAt(words, 3)->data) : 0;
  table->add(fontName->copy(), record);
}

// One operand is a size name for setPSPaperSize to resolve, two are a width and a height.
void EngineSettings::parsePSPaperSize(PtrList* words, const ByteString* fileName, int lineNumber) {
  if (words->length == 2) {
    if (!setPSPaperSize(wordAt(words, 1)->data)) {
      badCommand("psPaperSize", fileName, lineNumber);
    }
  } else if (words->length == 3) {
    psPaperWidth = parseDecimalInt(wordAt(words, 1)->data);
    psPaperHeight = parseDecimalInt(wordAt(words, 2)->data);
    // Giving numbers also resets the imageable area to the whole sheet: "psPaperSize 612 792"
    // leaves 0, 0, 612, 792. A psImageableArea line therefore has to come after it, or its values
    // are overwritten.
    psImageableLLX = psImageableLLY = 0;
    psImageableURX = psPaperWidth;
    psImageableURY = psPaperHeight;
  } else {
    badCommand("psPaperSize", fileName, lineNumber);
  }
}

void EngineSettings::parsePSImageableArea(PtrList* words, const ByteString* fileName, int lineNumber) {
  if (words->length != 5) {
    badCommand("psImageableArea", fileName, lineNumber);
    return;
  }
  psImageableLLX = parseDecimalInt(wordAt(words, 1)->data);
  psImageableLLY = parseDecimalInt(wordAt(words, 2)->data);
  psImageableURX = parseDecimalInt(wordAt(words, 3)->data);
  psImageableURY = parseDecimalInt(wordAt(words, 4)->data);
}

void EngineSettings::parsePSResidentFont(PtrList* words, const ByteString* fileName, int lineNumber) {
  if (words->length != 3) {
    badCommand("psResidentFont", fileName, lineNumber);
    return;
  }
  psResidentFonts->add(wordAt(words, 1)->copy(), wordAt(words, 2)->copy());
}

// Serves two commands that differ only in the list they fill and the name shown in messages.
// Entries stay in the order of the lines, with no check for a font already listed.
void EngineSettings::parsePSResidentFont16(PtrList* words, PtrList* list, const char* cmdName,
                                           const ByteString* fileName, int lineNumber) {
  if (words->length != 5) {
    badCommand(cmdName, fileName, lineNumber);
    return;
  }
  // Settled before the record is allocated, so a refused line leaves nothing to free.
  int wMode;
  if (!wordAt(words, 2)->compare("H")) {
    wMode = 0;
  } else if (!wordAt(words, 2)->compare("V")) {
    wMode = 1;
  } else {
    reportError(errConfigError, -1, "Bad wMode in '{0:s}' config file command ({1:t}:{2:d})", cmdName,
                fileName, lineNumber);
    return;
  }
  PSResidentFontRecord* record = new PSResidentFontRecord;
  record->fontName = wordAt(words, 1)->copy();
  record->wMode = wMode;
  record->psFontName = wordAt(words, 3)->copy();
  record->encoding = wordAt(words, 4)->copy();
  list->append(record);
}

// Shared by bind and unbind, so that both turn the same words into the same three numbers and an
// unbind can find what a bind stored. On false, code and mods may already have been written, so
// callers use the results only on true.
bool EngineSettings::parseKey(const ByteString* keyWord, const ByteString* contextWord, const char* cmdName,
                              const ByteString* fileName, int lineNumber, int* code, int* mods,
                              int* context) {
  // parseKeyWord sees a C string that ends at the first NUL; the length comparison keeps a longer
  // word from passing on its first part.
  if (!KeyBinding::parseKeyWord(keyWord->data, code, mods) || (int)strlen(keyWord->data) != keyWord->length) {
    reportError(errConfigError, -1, "Bad key/modifier in '{0:s}' config file command ({1:t}:{2:d})", cmdName,
                fileName, lineNumber);
    return false;
  }
  if (!KeyBinding::parseContextWord(contextWord->data, context) ||
      (int)strlen(contextWord->data) != contextWord->length) {
    reportError(errConfigError, -1, "Bad context in '{0:s}' config file command ({1:t}:{2:d})", cmdName,
                fileName, lineNumber);
    return false;
  }
  return true;
}

// All three numbers must be equal, with no overlap test on contexts: unbinding a key for any (0)
// leaves its binding for window (0x2) in place. One removal is enough because parseBind clears an
// equal binding before it appends.
void EngineSettings::removeBinding(int code, int mods, int context) {
  for (int i = 0; i < keyBindings->length; ++i) {
    KeyBinding* binding = (KeyBinding*)keyBindings->items[i];
    if (binding->code == code && binding->mods == mods && binding->context == context) {
      delete (KeyBinding*)keyBindings->remove(i);
      return;
    }
  }
}

void EngineSettings::parseBind(PtrList* words, const ByteString* fileName, int lineNumber) {
  // The command word, a key, a context and at least one command text.
  if (words->length < 4) {
    badCommand("bind", fileName, lineNumber);
    return;
  }
  int code, mods, context;
  if (!parseKey(wordAt(words, 1), wordAt(words, 2), "bind", fileName, lineNumber, &code, &mods, &context)) {
    return;
  }
  // Done only once the key and context are known to be valid, so a refused line leaves the earlier
  // binding in force.
  removeBinding(code, mods, context);
  // Each word from the fourth on becomes one command text, so a text with spaces needs quotes. The
  // new KeyBinding takes this list over, which is why it is not freed here.
  PtrList* cmds = new PtrList();
  for (int i = 3; i < words->length; ++i) {
    cmds->append(wordAt(words, i)->copy());
  }
  keyBindings->append(new KeyBinding(code, mods, context, cmds));
}

// Asking to remove a binding that is not there passes without a message.
void EngineSettings::parseUnbind(PtrList* words, const ByteString* fileName, int lineNumber) {
  if (words->length != 3) {
    badCommand("unbind", fileName, lineNumber);
    return;
  }
  int code, mods, context;
  if (parseKey(wordAt(words, 1), wordAt(words, 2), "unbind", fileName, lineNumber, &code, &mods, &context)) {
    removeBinding(code, mods, context);
  }
}
