// The engine's view of the program's string table: built-in texts until the application
// installs its own, as PDF text strings, and printf-style formatting of an entry.
#include "engine/core/base/EngineStrings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/base/ByteString.h"

namespace {

std::string bytesOf(ByteString* s) {
  std::string out(s->data, (size_t)s->length);
  delete s;
  return out;
}

// UTF-16BE with the mark, from ASCII.
std::string utf16(const std::string& ascii) {
  std::string out = "\xFE\xFF";
  for (char c : ascii) {
    out += '\0';
    out += c;
  }
  return out;
}

class TableDouble : public EngineStrings {
public:
  const char16_t* getText(int id) override {
    if (id == 1) return u"%d of %d pages \u00E9\U0001F600";
    if (id == 2) return u"";
    if (id == engineStringStandardSecurityName) return u"Kennwortschutz";
    return nullptr;
  }
};

TEST(EngineStringsTest, BuiltInTextsServeUntilATableIsInstalled) {
  EXPECT_EQ(bytesOf(LoadEngineString(engineStringStandardSecurityName)),
            utf16("Standard Security(Password Security)"));
  EXPECT_EQ(bytesOf(FormatEngineString(engineStringUnsupportedSecurity, 4, 4)),
            utf16("Unsupported version/revision(4/4) of the standard security."));
  EXPECT_EQ(bytesOf(LoadEngineString(99999)), "");
  EXPECT_EQ(bytesOf(FormatEngineString(99999, 1)), "");
}

TEST(EngineStringsTest, InstalledTableReplacesTheBuiltInOne) {
  TableDouble table;
  EXPECT_EQ(EngineStrings::install(&table), nullptr);
  EXPECT_EQ(bytesOf(LoadEngineString(engineStringStandardSecurityName)), utf16("Kennwortschutz"));
  // Missing and empty entries are empty strings, not the built-in texts.
  EXPECT_EQ(bytesOf(LoadEngineString(engineStringBadSecurityInfo)), "");
  EXPECT_EQ(bytesOf(LoadEngineString(2)), "");
  // Text outside ASCII keeps its UTF-16 units, the formatted one too.
  std::string tail = std::string("\x00\xE9\xD8\x3D\xDE\x00", 6);
  EXPECT_EQ(bytesOf(FormatEngineString(1, 3, 12)), utf16("3 of 12 pages ") + tail);
  EXPECT_EQ(bytesOf(LoadEngineString(1)), utf16("%d of %d pages ") + tail);
  EXPECT_EQ(EngineStrings::install(nullptr), &table);
  EXPECT_EQ(bytesOf(LoadEngineString(engineStringStandardSecurityName)),
            utf16("Standard Security(Password Security)"));
}

}  // namespace
