/*
 * Checks the decisions taken when form data is exchanged: what an XML source is, whether a target
 * is posted, where a save is written, and which name and identifiers an FDF carries. Paths and
 * addresses appear only as text, and whether a file is readable is an argument. The tables pair
 * inputs with expected results, and the tests share no state.
 */
#include <gtest/gtest.h>

#include "book/output/FormExchangeRules.h"

using kv::book::FormXmlSource;

namespace {

TEST(FormExchangeRules, ASourceIsXmlTextALowerCaseAddressOrAReadableFile) {
  struct Case {
    std::u16string source;
    // The two upper-case rows differ in this flag alone and move from kNone to kFileOrAddress; for
    // the empty source it changes nothing.
    bool readable;
    FormXmlSource road;
  } cases[] = {
      {u"<form><a>1</a></form>", false, FormXmlSource::kText},
      {u"<", true, FormXmlSource::kText},
      {u"http://127.0.0.1/form.xml", false, FormXmlSource::kFileOrAddress},
      {u"https://host/x", false, FormXmlSource::kFileOrAddress},
      // The source's prefix test keeps case: upper-case letters name a file, which must exist.
      {u"HTTP://127.0.0.1/form.xml", false, FormXmlSource::kNone},
      {u"HTTP://127.0.0.1/form.xml", true, FormXmlSource::kFileOrAddress},
      {u"C:\\data\\form.xml", true, FormXmlSource::kFileOrAddress},
      {u"C:\\data\\missing.xml", false, FormXmlSource::kNone},
      {u"htt", false, FormXmlSource::kNone},
      {u" <form/>", false, FormXmlSource::kNone},
      {u"", true, FormXmlSource::kNone},
  };
  for (const Case& c : cases) {
    // Narrowing each char16_t to char keeps the trace readable only because these sources are all
    // ASCII.
    SCOPED_TRACE(std::string(c.source.begin(), c.source.end()));
    EXPECT_EQ(kv::book::ClassifyFormXmlSource(c.source, c.readable), c.road);
  }
}

TEST(FormExchangeRules, ATargetIsPostedWhenItStartsWithHttpInAnyCase) {
  EXPECT_TRUE(kv::book::IsPostTarget(u"http://h/x"));
  EXPECT_TRUE(kv::book::IsPostTarget(u"HTTP://h/x"));
  EXPECT_TRUE(kv::book::IsPostTarget(u"HtTpS://h/x"));
  // A plain file name that starts with the four letters is posted too (and fails there).
  EXPECT_TRUE(kv::book::IsPostTarget(u"httpdata.xml"));
  // The four letters count only at the very start of the target, not further along a path.
  EXPECT_FALSE(kv::book::IsPostTarget(u"C:\\http\\form.xml"));
  EXPECT_FALSE(kv::book::IsPostTarget(u"htt"));
  EXPECT_FALSE(kv::book::IsPostTarget(u""));
  EXPECT_EQ(kv::book::FormXmlContentType("UTF-8"), "text/xml;charset=UTF-8");
}

TEST(FormExchangeRules, ASaveIsWrittenInTheTargetsOwnFolder) {
  // The folder keeps its last separator, whichever slash it is; a bare name gives a dot without
  // one.
  EXPECT_TRUE(kv::book::SaveFolderOf(u"C:\\data\\form.xml") == u"C:\\data\\");
  EXPECT_TRUE(kv::book::SaveFolderOf(u"Z:/tmp/x/form.xml") == u"Z:/tmp/x/");
  EXPECT_TRUE(kv::book::SaveFolderOf(u"form.xml") == u".");
}

TEST(FormExchangeRules, TheFdfNamesALocalDocumentByItsBareNameAndADownloadedOneByItsAddress) {
  struct Case {
    // A source that is not empty wins over file and is kept whole, with port and query. Otherwise
    // the text after the last separator of either kind is expected.
    std::u16string source, file, entry;
  } cases[] = {
      {u"", u"C:\\books\\sub\\Reader 1.pdf", u"Reader 1.pdf"},
      {u"", u"Z:/tmp/mixed\\dir/a.pdf", u"a.pdf"},
      {u"", u"plain.pdf", u"plain.pdf"},
      {u"http://127.0.0.1:8080/books/a.pdf?x=1", u"C:\\temp\\doc.tmp",
       u"http://127.0.0.1:8080/books/a.pdf?x=1"},
      {u"", u"", u""},
  };
  for (const Case& c : cases) EXPECT_TRUE(kv::book::FdfFileEntry(c.source, c.file) == c.entry);
}

TEST(FormExchangeRules, OneTrailerIdStringIsWrittenAsBothIdentifiers) {
  // The explicit lengths keep the zero byte that starts b, where a plain C string would end at
  // once. Each byte becomes two upper-case hex digits, so b reads 0010.
  const std::string a("\x01\xAB\xFF", 3), b("\x00\x10", 2);
  struct Case {
    // A string one byte over kMaxFdfIdBytes counts as missing: in second place the first is
    // repeated, in first place there are no identifiers at all, even with a usable b behind it.
    std::vector<std::string> strings;
    bool present;
    std::string first, second;
  } cases[] = {
      {{a, b}, true, "01ABFF", "0010"},
      {{a}, true, "01ABFF", "01ABFF"},
      {{a, std::string(kv::book::kMaxFdfIdBytes + 1, 'x')}, true, "01ABFF", "01ABFF"},
      {{}, false, "", ""},
      {{std::string(kv::book::kMaxFdfIdBytes + 1, 'x'), b}, false, "", ""},
  };
  for (const Case& c : cases) {
    const kv::book::FdfIds ids = kv::book::FdfIdsOf(c.strings);
    EXPECT_EQ(ids.present, c.present);
    EXPECT_EQ(ids.first, c.first);
    EXPECT_EQ(ids.second, c.second);
  }
}

}  // namespace
