/*
 * Exercises the settings loader from outside: small configuration files are written to a scratch
 * directory, a settings object is built from them, and its members and reported errors are
 * compared with exact text. The helpers at the top turn tables, lists and key bindings into
 * strings, so that one comparison covers many members and a mismatch shows the whole state.
 * Loading happens while the settings object is constructed, so an error capture has to exist
 * before it. Other tests skip the file and call the line parser, the word splitter or the setters
 * directly.
 */
#include "engine/content/settings/EngineSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/settings/KeyBinding.h"
#include "engine/content/cmap/UnicodeMap.h"
#include "tests/support/ContentTestSupport.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/EnginePaths.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/base/StringHashMap.h"
#include "platform/os/ProgramPath.h"

using testsupport::ErrorCapture;
using testsupport::ScratchDir;
using testsupport::SettingsScope;

namespace {

// Copies by length, not up to a terminator, so a newline kept inside a value stays visible in
// comparisons. A null pointer becomes "(null)", which lets a failed table lookup be passed
// straight in.
std::string text(const ByteString* s) { return s ? std::string(s->data, (size_t)s->length) : "(null)"; }

// Gives "path#face", for example "other.ttf#2", or "(none)" when the table has no entry under the
// name.
std::string fontRecord(StringHashMap* table, const char* name) {
  FontFileRecord* record = (FontFileRecord*)table->lookup(name);
  return record ? text(record->fileName) + "#" + std::to_string(record->faceIndex) : "(none)";
}

// A null list yields the same empty string as an empty list, so the result of a lookup that found
// nothing needs no check by the caller.
std::string stringList(const PtrList* list) {
  std::string out;
  for (int i = 0; list && i < list->length; ++i) {
    out += (i ? "," : "") + text((ByteString*)list->items[i]);
  }
  return out;
}

// Writes code/mods/context in hexadecimal, then the commands. For example "4e/0/200:nextPage" is
// the key N without modifiers in context 0x200.
std::string bindings(const PtrList* list) {
  std::ostringstream out;
  for (int i = 0; i < list->length; ++i) {
    // The list stores untyped pointers, so the cast relies on keyBindings holding nothing but
    // KeyBinding objects.
    KeyBinding* b = (KeyBinding*)list->items[i];
    out << (i ? " " : "") << std::hex << b->code << "/" << b->mods << "/" << b->context << ":"
        << stringList(b->cmds);
  }
  return out.str();
}

// "file:N" for the first line of the file's text that starts with prefix (that equals it
// when it ends with '$').
std::string at(const std::string& file, const std::string& textOfFile, const std::string& prefix) {
  std::istringstream in(textOfFile);
  std::string line;
  // Counting starts at 1 to agree with the line numbers in the reported messages.
  for (int n = 1; std::getline(in, line); ++n) {
    // The '$' form is needed where one line is a prefix of others: "fontFile" would stop at
    // "fontFile Arial ...", while "fontFile$" finds the bare command.
    bool exact = !prefix.empty() && prefix.back() == '$';
    if (exact ? line == prefix.substr(0, prefix.size() - 1) : line.compare(0, prefix.size(), prefix) == 0) {
      return file + ":" + std::to_string(n);
    }
  }
  // A prefix that matches nothing gives "file:?", which cannot equal a real message, so a mistyped
  // prefix fails the comparison instead of passing unnoticed.
  return file + ":?";
}

// The members a configuration can change, one per line.
std::string dump(EngineSettings* s) {
  // Flags print as 0 or 1 and the PostScript level as its number. Table members are sampled by the
  // keys the fixture uses, so a new key in the fixture must be added here to be checked.
  std::ostringstream out;
  out << "fontFiles Arial=" << fontRecord(s->fontFiles, "Arial")
      << " Courier=" << fontRecord(s->fontFiles, "Courier") << "\n"
      << "fontFilesCC Korea1=" << fontRecord(s->fontFilesCC, "Adobe-Korea1")
      << " Japan1=" << fontRecord(s->fontFilesCC, "Adobe-Japan1") << "\n"
      << "fontDirs " << stringList(s->fontDirs) << "\n"
      << "cMapDirs Korea1=" << stringList((PtrList*)s->cMapDirs->lookup("Adobe-Korea1")) << "\n"
      << "toUnicodeDirs " << stringList(s->toUnicodeDirs) << "\n"
      << "cidToUnicode Korea1=" << text((ByteString*)s->cidToUnicodeFiles->lookup("Adobe-Korea1"))
      << " count=" << s->cidToUnicodeFiles->getCount() << "\n"
      << "unicodeToUnicode Batang=" << text((ByteString*)s->unicodeToUnicodeFiles->lookup("Batang")) << "\n"
      << "unicodeMap Latin2=" << text((ByteString*)s->unicodeMapFiles->lookup("Latin2")) << "\n"
      << "psFile " << text(s->psFile) << "\n"
      << "psPaper " << s->psPaperWidth << "x" << s->psPaperHeight << " area " << s->psImageableLLX << ","
      << s->psImageableLLY << "," << s->psImageableURX << "," << s->psImageableURY << "\n"
      << "psCrop " << s->psCrop << " psEmbedType1 " << s->psEmbedType1 << " psLevel " << s->psLevel << "\n"
      << "psResidentFont Times-Roman=" << text((ByteString*)s->psResidentFonts->lookup("Times-Roman"))
      << " 16=" << s->psResidentFonts16->length << " CC=" << s->psResidentFontsCC->length << "\n"
      << "textEncoding " << text(s->textEncoding) << " textEOL " << s->textEOL << "\n"
      << "initialZoom " << text(s->initialZoom) << " launchCommand " << text(s->launchCommand)
      << " urlCommand " << text(s->urlCommand) << "\n"
      << "antialias " << s->antialias << " vectorAntialias " << s->vectorAntialias << "\n"
      << "screen type " << s->screenType << " size " << s->screenSize << " dot " << s->screenDotRadius
      << " gamma " << s->screenGamma << " black " << s->screenBlackThreshold << "\n"
      << "minLineWidth " << s->minLineWidth << "\n"
      << "keyBindings " << bindings(s->keyBindings) << "\n";
  return out.str();
}

}  // namespace

// One large file mixes accepted, repeated and malformed commands, to show that a bad line is
// reported and skipped while the lines after it still take effect.
TEST(EngineSettingsTest, FixtureConfiguration) {
  ScratchDir dir;
  // The blank in the name forces the configuration to quote the path. The font files are empty, so
  // loading a configuration accepts a font by its path without looking at its contents.
  std::string font = dir.write("my font.ttf", "");
  std::string other = dir.write("other.ttf", "");
  std::string names = dir.write("names.txt",
                                "0041 MyA\nzz Bad\nonlyoneword\n E000   private \n"
                                "2014 hyphen\n0000 Euro\n");
  // A valid command, an unknown one and an include of an absent file: the first must take effect
  // although the other two are reported against this file's own name and lines.
  std::string inc = dir.write("inc.rc",
                              "psCrop no\n"
                              "bogusInInclude\n"
                              "include \"" +
                                  dir.path("missing.rc") + "\"\n");
  // Repeats behave differently by command: the first fontFile for a name stays, cMapDir entries
  // add up, and the later cidToUnicode replaces the earlier. The binds show that modifier order is
  // ignored, so shift-ctrl-x replaces ctrl-shift-x, while n and N are separate keys. The last two
  // lines leave a quote open on purpose, which makes the word run on through the newline.
  std::string configText =
      "# a comment\n"
      "\n"
      "include \"" +
      inc +
      "\"\n"
      "fontFile Arial \"" +
      font +
      "\" 1\n"
      "fontFile Arial \"" +
      other +
      "\"\n"
      "displayFontTT Courier " +
      dir.path("missing.ttf") +
      "\n"
      "fontFile\n"
      "fontFileCC Adobe-Korea1 '" +
      font +
      "'\n"
      "displayCIDFontTT Adobe-Japan1 " +
      other +
      " 2\n"
      "fontDir " +
      dir.path() +
      "\n"
      "cMapDir Adobe-Korea1 /a\n"
      "cMapDir Adobe-Korea1 /b\n"
      "toUnicodeDir /t\n"
      "cidToUnicode Adobe-Korea1 /old.cid\n"
      "cidToUnicode Adobe-Korea1 /new.cid\n"
      "unicodeToUnicode Batang /u.u2u\n"
      "unicodeMap Latin2 /latin2.map\n"
      "nameToUnicode \"" +
      names +
      "\"\n"
      "psFile out.ps\n"
      "psPaperSize A4\n"
      "psImageableArea 10 20 585 832\n"
      "psResidentFont Times-Roman TimesPS\n"
      "psResidentFont16 MyFont H MyPS Enc\n"
      "psResidentFontCC Adobe-Korea1 X MyPS Enc\n"
      "psLevel level3Sep\n"
      "psLevel level3sep\n"
      "textEOL mac\n"
      "screenType stochasticClustered\n"
      "screenSize -\n"
      "screenDotRadius 1x\n"
      "screenGamma 0.5.1\n"
      "minLineWidth -1.25\n"
      "antialias maybe\n"
      "psEmbedType1Fonts perhaps\n"
      "vectorAntialias no\n"
      "initialZoom \"page width\"\n"
      "launchCommand \"run it\" extra\n"
      "tempDir\n"
      "bind ctrl-shift-x any nextPage\n"
      "bind shift-ctrl-x any prevPage\n"
      "bind n scrLockOff nextPage\n"
      "bind N scrLockOff nextPage\n"
      "unbind n scrLockOff\n"
      "unbind x window\n"
      "bind f36 any quit\n"
      "bind x fullScreen, quit\n"
      "bind x any\n"
      "fontpath /x\n"
      "foo # bar\n"
      "textEncoding \"UTF-16\n"
      "'unclosed quote\n";
  std::string config = dir.write("ovixrc", configText);

  // Declared before the settings, because the reports are raised during their construction.
  ErrorCapture errors;
  SettingsScope settings(config);
  // Rejected lines leave the value from before: psLevel stays 5 after "level3sep", the dot radius
  // stays -1 after "1x" and antialias stays 1 after "maybe". A lone "-" is read as 0, and "0.5.1"
  // is read as 0.5. The A4 line sets 595x842, and the imageable area line after it replaces the
  // area; in the reverse order the paper size would overwrite that area. Removing n leaves the N
  // binding, code 4e.
  EXPECT_EQ(dump(settings.get()), "fontFiles Arial=" + font +
                                      "#1 Courier=(none)\n"
                                      "fontFilesCC Korea1=" +
                                      font + "#0 Japan1=" + other +
                                      "#2\n"
                                      "fontDirs " +
                                      dir.path() +
                                      "\n"
                                      "cMapDirs Korea1=/a,/b\n"
                                      "toUnicodeDirs /t\n"
                                      "cidToUnicode Korea1=/new.cid count=1\n"
                                      "unicodeToUnicode Batang=/u.u2u\n"
                                      "unicodeMap Latin2=/latin2.map\n"
                                      "psFile out.ps\n"
                                      "psPaper 595x842 area 10,20,585,832\n"
                                      "psCrop 0 psEmbedType1 1 psLevel 5\n"
                                      "psResidentFont Times-Roman=TimesPS 16=1 CC=0\n"
                                      "textEncoding UTF-16\n textEOL 2\n"
                                      "initialZoom page width launchCommand (null) urlCommand (null)\n"
                                      "antialias 1 vectorAntialias 0\n"
                                      "screen type 3 size 0 dot -1 gamma 0.5 black 0\n"
                                      "minLineWidth -1.25\n"
                                      "keyBindings 78/3/0:prevPage 4e/0/200:nextPage\n");

  // Line numbers are looked up in the text instead of being written out, so lines can be added to
  // the fixture without renumbering the expected messages.
  auto c = [&](const char* prefix) { return at(config, configText, prefix); };
  // The included text was never kept in a variable, so it is read back from disk for the line
  // search.
  std::string incText = testsupport::readFile(inc);
  auto i = [&](const char* prefix) { return at(inc, incText, prefix); };
  // Messages come in reading order, so those of the included file, which is handled where the
  // include stands, precede the rest. The name inside a message can differ from the command word:
  // "psEmbedType1Fonts" is reported as 'psEmbedType1'. "fontpath" raises two messages, while the
  // bare "tempDir", the gamma "0.5.1" and the unbind that matches nothing raise none.
  EXPECT_EQ(errors.texts(),
            (std::vector<std::string>{
                "Unknown config file command 'bogusInInclude' (" + i("bogus") + ")",
                "Couldn't find included config file: '" + dir.path("missing.rc") + "' (" + i("include") + ")",
                "No display font (Courier:" + dir.path("missing.ttf") + ")",
                "Bad 'fontFile' config file command (" + c("fontFile$") + ")",
                "Bad line in 'nameToUnicode' file (" + names + ":2)",
                "Bad line in 'nameToUnicode' file (" + names + ":3)",
                "Bad wMode in 'psResidentFontCC' config file command (" + c("psResidentFontCC") + ")",
                "Bad 'psLevel' config file command (" + c("psLevel level3sep") + ")",
                "Bad 'screenDotRadius' config file command (" + c("screenDotRadius") + ")",
                "Bad 'antialias' config file command (" + c("antialias") + ")",
                "Bad 'psEmbedType1' config file command (" + c("psEmbedType1Fonts") + ")",
                "Bad 'launchCommand' config file command (" + c("launchCommand") + ")",
                "Bad key/modifier in 'bind' config file command (" + c("bind f36") + ")",
                "Bad context in 'bind' config file command (" + c("bind x fullScreen") + ")",
                "Bad 'bind' config file command (" + c("bind x any") + ")",
                "Unknown config file command 'fontpath' (" + c("fontpath") + ")",
                "The config file format has changed since Ovix 0.9x",
                "Unknown config file command 'foo' (" + c("foo") + ")",
                "Unknown config file command 'unclosed quote\n' (" + c("'unclosed") + ")",
            }));
  // The category is the same for the main file, the included file and the names file, so it is
  // checked in a loop apart from the texts.
  for (const testsupport::Report& r : errors.reports) {
    EXPECT_EQ(r.category, 2) << r.text;
  }

  EXPECT_EQ(settings->mapNameToUnicode("MyA"), 0x41u);
  EXPECT_EQ(settings->mapNameToUnicode("private"), 0xE000u);
  // The malformed line added nothing, and 0 is also the answer for an unknown name.
  EXPECT_EQ(settings->mapNameToUnicode("Bad"), 0u);
  // Names such as "a1" come from the built-in Dingbats glyph names, where a1 is U+2701.
  EXPECT_EQ(settings->mapNameToUnicode("a1"), 0x2701u);
  EXPECT_EQ(settings->mapNameToUnicode("Aacute"), 0xC1u);
  EXPECT_EQ(settings->mapNameToUnicode("nosuchglyph"), 0u);
  // The configuration's values replace built-in ones, 0 included.
  EXPECT_EQ(settings->mapNameToUnicode("hyphen"), 0x2014u);
  // The built-in value would be U+20AC. An explicit 0000 hides it, after which the name looks the
  // same as an unknown one.
  EXPECT_EQ(settings->mapNameToUnicode("Euro"), 0u);
  // A name the file does not mention keeps its built-in value, so the file adds to the built-in
  // table and does not replace it whole.
  EXPECT_EQ(settings->mapNameToUnicode("minus"), 0x2212u);
}

// An empty configuration leaves the constructor's values in place, so this test pins the defaults.
// The second half covers the setters and the resident Unicode maps, which need no configuration.
TEST(EngineSettingsTest, InitialValuesAndAccessors) {
  ScratchDir dir;
  ErrorCapture errors;
  SettingsScope settings(dir.write("ovixrc", ""));
  EXPECT_TRUE(errors.reports.empty());
  EXPECT_TRUE(settings->getEnableFreeType());
  EXPECT_FALSE(settings->getDisableFreeTypeHinting());
  EXPECT_TRUE(settings->getAntialias());
  EXPECT_TRUE(settings->getVectorAntialias());
  EXPECT_FALSE(settings->getStrokeAdjust());
  EXPECT_TRUE(settings->getDrawAnnotations());
  EXPECT_TRUE(settings->getMapNumericCharNames());
  EXPECT_FALSE(settings->getMapUnknownCharNames());
  EXPECT_FALSE(settings->getPrintCommands());
  EXPECT_FALSE(settings->getZapfDingbatsAvailable());
  EXPECT_EQ(settings->getScreenType(), 0);
  // -1 is the unset value here. It differs from the 0 that "screenSize -" stores.
  EXPECT_EQ(settings->getScreenSize(), -1);
  EXPECT_EQ(settings->getScreenDotRadius(), -1);
  EXPECT_EQ(settings->getScreenGamma(), 1.0);
  EXPECT_EQ(settings->getScreenWhiteThreshold(), 1.0);
  EXPECT_EQ(settings->getMinLineWidth(), 0.0);
  // The returned string belongs to the caller, hence the delete, even when it is empty.
  ByteString* language = settings->getPreferredLanguage();
  EXPECT_EQ(language->length, 0);
  delete language;
  EXPECT_EQ(text(settings->textEncoding), "Latin1");
  EXPECT_EQ(text(settings->initialZoom), "125");
  EXPECT_EQ(settings->psLevel, 2);
  EXPECT_EQ(settings->textEOL, 1);

  EXPECT_TRUE(settings->setAntialias("no"));
  EXPECT_FALSE(settings->getAntialias());
  // Only a recognised word changes the flag: "off" is refused, and the earlier "no" stays in
  // force.
  EXPECT_FALSE(settings->setAntialias("off"));
  EXPECT_FALSE(settings->getAntialias());
  // "match" stores -1 in the paper size and in the imageable area alike, so code using these
  // members has to treat -1 as a marker and not as a length.
  EXPECT_TRUE(settings->setPSPaperSize("match"));
  EXPECT_EQ(settings->psPaperWidth, -1);
  EXPECT_EQ(settings->psImageableURY, -1);
  // Sizes are in points, 72 to the inch: legal paper is 14 inches high, and 14 * 72 = 1008.
  EXPECT_TRUE(settings->setPSPaperSize("legal"));
  EXPECT_EQ(settings->psPaperHeight, 1008);
  // A refused name must leave the previous size whole, so the height is still that of legal paper.
  EXPECT_FALSE(settings->setPSPaperSize("B5"));
  EXPECT_EQ(settings->psPaperHeight, 1008);

  // The MacRoman reverse map keeps the lower of two codes for one name.
  EXPECT_EQ(settings->macRomanReverseMap.lookup("space"), 32);
  EXPECT_EQ(settings->macRomanReverseMap.lookup("exclam"), 33);

  const char* residents[] = {"Latin1", "ASCII7", "Symbol",  "ZapfDingbats",
                             "UTF-8",  "UCS-2",  "UCS-2LE", "PDFDOC"};
  for (const char* name : residents) {
    ByteString key(name);
    UnicodeMap* map = settings->getResidentUnicodeMap(&key);
    // A fatal check, because the next line dereferences the map.
    ASSERT_TRUE(map) << name;
    EXPECT_EQ(map->getName()->compare(name), 0);
    // Each successful lookup hands out a reference that must be released once.
    map->release();
  }
  ByteString utf8("UTF-8");
  UnicodeMap* map = settings->getResidentUnicodeMap(&utf8);
  // mapUnicode gets no buffer size, so the buffer must have room for the longest output, which
  // maxBytes gives.
  char out[UnicodeMap::maxBytes];
  // U+20AC takes three bytes in UTF-8: E2 82 AC.
  EXPECT_EQ(map->mapUnicode(0x20AC, out), 3);
  map->release();
  ByteString unknown("KOI8-R");
  // An encoding that is not built in gives null, so there is nothing to release.
  EXPECT_EQ(settings->getResidentUnicodeMap(&unknown), nullptr);
}

// Covers a path with a blank, a face index and a repeated name together. The second file exists,
// so the only reason its record is not used is that the name is already taken, and that happens
// without a message.
TEST(EngineSettingsTest, FontFileWithQuotedNameAndFaceIndex) {
  ScratchDir dir;
  std::string first = dir.write("Nanum Gothic.ttc", "");
  std::string second = dir.write("second.ttf", "");
  ErrorCapture errors;
  // The second path and the missing one are written without quotes, so the scratch directory's own
  // path must contain no blanks.
  SettingsScope settings(dir.write("ovixrc", "fontFile NanumGothic \"" + first +
                                                 "\" 1\nfontFile NanumGothic " + second +
                                                 "\nfontFileCC Adobe-GB1 " + dir.path("gone.ttf") + "\n"));
  EXPECT_EQ(fontRecord(settings->fontFiles, "NanumGothic"), first + "#1");
  // A font file that cannot be found leaves no entry at all, so a later lookup cannot return a
  // record with a dead path.
  EXPECT_EQ(fontRecord(settings->fontFilesCC, "Adobe-GB1"), "(none)");
  EXPECT_EQ(errors.texts(),
            (std::vector<std::string>{"No display font (Adobe-GB1:" + dir.path("gone.ttf") + ")"}));
}

// All cases run in order on one settings object, and accepted values stay. The checks after the
// loop depend on that order: a rejected line must not disturb what an earlier line stored. The
// table fixes that words are case sensitive, that numbers take no exponent, that a minus sign may
// only lead, and that most commands refuse surplus operands while tempDir does not.
TEST(EngineSettingsTest, OperandShapes) {
  struct Case {
    const char* line;
    const char* message;  // null: accepted
  } cases[] = {
      {"screenSize -", nullptr},
      {"screenSize -12", nullptr},
      {"screenSize 1-2", "Bad 'screenSize' config file command (f:1)"},
      {"screenSize \"\"", "Bad 'screenSize' config file command (f:1)"},
      {"screenSize 1 2", "Bad 'screenSize' config file command (f:1)"},
      {"screenGamma .5", nullptr},
      {"screenGamma 1e5", "Bad 'screenGamma' config file command (f:1)"},
      {"strokeAdjust yes", nullptr},
      {"strokeAdjust YES", "Bad 'strokeAdjust' config file command (f:1)"},
      {"psEmbedCIDTrueTypeFonts", "Bad 'psEmbedCIDTrueType' config file command (f:1)"},
      {"textEOL dos extra", "Bad 'textEOL' config file command (f:1)"},
      {"screenType round", "Bad 'screenType' config file command (f:1)"},
      {"psPaperSize 100 200", nullptr},
      {"psPaperSize letter", nullptr},
      {"psPaperSize B5", "Bad 'psPaperSize' config file command (f:1)"},
      {"psPaperSize 1 2 3", "Bad 'psPaperSize' config file command (f:1)"},
      {"psImageableArea 1 2 3", "Bad 'psImageableArea' config file command (f:1)"},
      {"psResidentFont16 a V b", "Bad 'psResidentFont16' config file command (f:1)"},
      {"cMapDir only", "Bad 'cMapDir' config file command (f:1)"},
      {"include", "Bad 'include' config file command (f:1)"},
      {"nameToUnicode a b", "Bad 'nameToUnicode' config file command (f:1)"},
      {"tempDir a b", nullptr},
      {"unbind x", "Bad 'unbind' config file command (f:1)"},
      {"unbind ctrl-mousePress33 any", "Bad key/modifier in 'unbind' config file command (f:1)"},
      {"displayFontX Times x", "Unknown config file command 'displayFontX' (f:1)"},
      {"t1libControl low", "Unknown config file command 't1libControl' (f:1)"},
      {"#psCrop maybe", nullptr},
      {"   ", nullptr},
  };
  ScratchDir dir;
  SettingsScope settings(dir.write("ovixrc", ""));
  // The name and the line number 1 passed with each line are what the messages show as "(f:1)".
  ByteString fileName("f");
  for (const Case& c : cases) {
    // A fresh capture for each case keeps reports[0] from being a message left by an earlier line.
    ErrorCapture errors;
    settings->parseLine(c.line, &fileName, 1);
    if (c.message) {
      ASSERT_FALSE(errors.reports.empty()) << c.line;
      // Only the first report is compared; a line may raise further ones, as an unknown command
      // can.
      EXPECT_EQ(errors.reports[0].text, c.message) << c.line;
    } else {
      // The streamed text is evaluated only when the expectation fails, which means a report
      // exists, so reports[0] is not read from an empty list.
      EXPECT_TRUE(errors.reports.empty()) << c.line << ": " << errors.reports[0].text;
    }
  }
  // "-12" was the last accepted size; the three malformed lines after it changed nothing.
  EXPECT_EQ(settings->screenSize, -12);
  EXPECT_DOUBLE_EQ(settings->screenGamma, 0.5);
  EXPECT_TRUE(settings->strokeAdjust);
  // The letter size replaced the earlier 100 by 200: 8.5 * 72 = 612 and 11 * 72 = 792. The upper
  // edge of the imageable area follows the paper, since the three-number area line was refused.
  EXPECT_EQ(settings->psPaperWidth, 612);
  EXPECT_EQ(settings->psImageableURY, 792);
}

// A quote has meaning only at the start of a word, so a"b c" splits into two words with their
// quotes kept. The other kind of quote may stand inside a quoted word, an empty pair gives an
// empty word, and an open quote takes everything to the end, newline included. '#' is an ordinary
// character at this level.
TEST(EngineSettingsTest, LineSplitting) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"a  b\tc\r\n", {"a", "b", "c"}},
      {"fontFile \"A B\" 'C \"D' x", {"fontFile", "A B", "C \"D", "x"}},
      {"a\"b c\"", {"a\"b", "c\""}},
      {"\"\" ''", {"", ""}},
      {"x \"open end\n", {"x", "open end\n"}},
      {"x#y #z", {"x#y", "#z"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    PtrList* words = EngineSettings::splitLine(c.line);
    std::vector<std::string> got;
    for (int i = 0; i < words->length; ++i) {
      // text() copies the bytes, so the string can be deleted on the next line.
      got.push_back(text((ByteString*)words->items[i]));
      delete (ByteString*)words->items[i];
    }
    // The caller owns both the list and its strings. Deleting the list does not free the strings,
    // so they are freed in the loop first.
    delete words;
    EXPECT_EQ(got, c.words) << c.line;
  }
}

TEST(EngineSettingsTest, LongLinesArriveInPieces) {
  ScratchDir dir;
  std::string longWord(600, 'z');
  ErrorCapture errors;
  std::string config = dir.write("ovixrc", longWord + "\nstrokeAdjust yes\n");
  SettingsScope settings(config);
  // Fatal, since both reports are indexed below.
  ASSERT_EQ(errors.reports.size(), 2u);
  EXPECT_EQ(errors.reports[0].text,
            "Unknown config file command '" + std::string(510, 'z') + "' (" + config + ":1)");
  EXPECT_EQ(errors.reports[1].text,
            "Unknown config file command '" + std::string(90, 'z') + "' (" + config + ":2)");
  // The real second line must come through whole after the split.
  EXPECT_TRUE(settings->strokeAdjust);
}

TEST(EngineSettingsTest, IncludeCyclesStopAtTheDepthLimit) {
  ScratchDir dir;
  // The path is needed before the file exists, because the file's text contains it.
  std::string self = dir.path("self.rc");
  dir.write("self.rc", "include \"" + self + "\"\nscreenSize 7\n");
  ErrorCapture errors;
  SettingsScope settings(self);
  // A refused include ends only that line. Every level then carries on with its remaining lines,
  // so the size is still set.
  EXPECT_EQ(settings->screenSize, 7);
  // Each level has a single include line and only the deepest one is refused, which makes exactly
  // one report.
  ASSERT_EQ(errors.reports.size(), 1u);
  EXPECT_EQ(errors.reports[0].text,
            "Config files include each other too deeply: '" + self + "' (" + self + ":1)");
}

TEST(EngineSettingsTest, KeyBindingLists) {
  ScratchDir dir;
  SettingsScope settings(dir.write("ovixrc",
                                   "bind n scrLockOff nextPage\n"
                                   "bind N scrLockOff nextPage\n"
                                   "bind ctrl-f35 fullScreen,continuous zoomIn redraw\n"
                                   "bind alt-mousePress05 any startSelection\n"
                                   "unbind n scrLockOff\n"
                                   "unbind q any\n"));
  // f35 is 0x1100 + 34 = 0x1122 with ctrl as 2, and fullScreen,continuous combines 1 and 4 into 5.
  // mousePress05 is 0x2000 + 5 with alt as 4. Bindings keep the order in which they were added,
  // and an unbind that finds no match leaves the list alone.
  EXPECT_EQ(bindings(settings->keyBindings),
            "4e/0/200:nextPage 1122/2/5:zoomIn,redraw 2005/4/0:startSelection");
}

// The configuration file is the given one, else "ovixrc" in the base directory, else
// "ovixrc" beside the program; with none of them the initial values stand.
TEST(EngineSettingsTest, ConfigurationSearchOrder) {
  ScratchDir base;
  ScratchDir given;
  std::string givenFile = given.write("given.rc", "screenSize 1\n");
  // The base directory is shared program state, so its value is saved here and put back at the end
  // for tests that run later.
  std::string savedBase = baseDirPath;
  snprintf(baseDirPath, sizeof(baseDirPath), "%s", base.path().c_str());

  char program[512];
  ASSERT_TRUE(osProgramPath(program, (int)sizeof(program)));
  std::filesystem::path programRc = std::filesystem::path(program).parent_path() / "ovixrc";
  // The test creates and later deletes a file beside the program, so it stops if one is already
  // there instead of overwriting it.
  ASSERT_FALSE(std::filesystem::exists(programRc)) << "leftover " << programRc;

  // The search runs in the constructor, so each call builds a new object. A missing file is not an
  // error, hence no reports are expected.
  auto sizeFrom = [](const std::string& file) {
    ErrorCapture errors;
    EngineSettings settings(file.c_str());
    EXPECT_TRUE(errors.reports.empty());
    return settings.screenSize;
  };
  base.write("ovixrc", "screenSize 2\n");
  {
    // The inner scope closes the stream, so the text is on disk before the settings read it.
    std::ofstream out(programRc);
    out << "screenSize 3\n";
  }
  EXPECT_EQ(sizeFrom(givenFile), 1);
  // With an absent file given, both fallbacks exist, and the value 2 shows that the base directory
  // wins over the program's directory.
  EXPECT_EQ(sizeFrom(given.path("absent.rc")), 2);
  // An empty name is handled like a file that does not exist.
  EXPECT_EQ(sizeFrom(""), 2);
  // Files are removed one at a time, so each step exposes the next place in the search: 3 from
  // beside the program, then the initial -1.
  std::filesystem::remove(base.path("ovixrc"));
  EXPECT_EQ(sizeFrom(given.path("absent.rc")), 3);
  std::filesystem::remove(programRc);
  EXPECT_EQ(sizeFrom(given.path("absent.rc")), -1);

  snprintf(baseDirPath, sizeof(baseDirPath), "%s", savedBase.c_str());
}
