// The installed-font name reader against fontconfig: for every TrueType font and collection
// face on the machine, the family and PostScript names it picks are fontconfig's.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "engine/content/fontfile/TrueTypeNameTable.h"
#include "engine/core/base/ByteString.h"
#include "tests/support/RunCommand.h"

namespace {

// A name as the scan picks it: the Windows Unicode record in US English, else the Macintosh
// Roman one; UTF-16BE (after the FE FF mark) turned into UTF-8.
std::string pickName(const TrueTypeNameTable* t, int nameId) {
  std::unique_ptr<ByteString> s(t->getName(3, 1, 0x409, nameId));
  if (!s) {
    s.reset(t->getName(1, 0, 0, nameId));
    return s ? std::string(s->data, (size_t)s->length) : std::string();
  }
  std::string out;
  for (int i = 2; i + 1 < s->length; i += 2) {
    unsigned u = ((unsigned char)s->data[i] << 8) | (unsigned char)s->data[i + 1];
    if (u >= 0xd800 && u < 0xe000) return std::string();  // surrogates: not in these fonts
    if (u < 0x80) {
      out += (char)u;
    } else if (u < 0x800) {
      out += (char)(0xc0 | (u >> 6)), out += (char)(0x80 | (u & 0x3f));
    } else {
      out += (char)(0xe0 | (u >> 12)), out += (char)(0x80 | ((u >> 6) & 0x3f)),
          out += (char)(0x80 | (u & 0x3f));
    }
  }
  return out;
}

std::set<std::string> split(const std::string& text, char sep) {
  std::set<std::string> out;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, sep);) out.insert(item);
  return out;
}

TEST(InstalledFontNamesPeer, FamilyAndPostScriptNamesAreFontconfigs) {
  if (!haveTool("fc-list") || !haveTool("fc-query")) GTEST_SKIP() << "fontconfig tools missing";
  std::string files;
  ASSERT_EQ(runCommandStatus("fc-list -f '%{fontformat}|%{file}\\n' | sort -u", &files), 0);
  int faces = 0;
  std::stringstream lines(files);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("TrueType|", 0) != 0) continue;
    std::string path = line.substr(9);
    std::string query;
    ASSERT_EQ(
        runCommandStatus("fc-query -f '%{index}|%{family}|%{postscriptname}\\n' " + shellQuote(path), &query),
        0);
    std::stringstream q(query);
    for (std::string face; std::getline(q, face);) {
      size_t a = face.find('|'), b = face.rfind('|');
      int index = std::stoi(face.substr(0, a));
      if (index >= 0x10000) continue;  // named instances of a variable font
      std::set<std::string> families = split(face.substr(a + 1, b - a - 1), ',');
      std::string postscript = face.substr(b + 1);
      std::unique_ptr<TrueTypeNameTable> t(readTrueTypeNameTable(path.c_str(), index));
      ASSERT_NE(t, nullptr) << path << " face " << index;
      std::string family = pickName(t.get(), 1);
      EXPECT_TRUE(families.count(family))
          << path << " face " << index << ": " << family << " not in " << face;
      EXPECT_EQ(pickName(t.get(), 6), postscript) << path << " face " << index;
      ++faces;
    }
  }
  EXPECT_GT(faces, 0);
}

}  // namespace
