/*
 * Builds one-page PDFs in memory with the trailer /ID and the "Talk" strings a case asks for, and
 * checks the "DOC" and "TALK" values read back from them. MakeBook writes the file,
 * EncipherTalkDeclaration makes the "Talk" text, and Value turns a lookup into comparable text.
 * The document id is both the "DOC" value and the key of the declaration, so the id in the fixture
 * and the id used for enciphering must name the same bytes. The later tests run the id and cipher
 * steps on their own, then repeat the reading over an opened PdfDocument.
 */
#include "talk/rules/CTalkActivation.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/base/StringHashMap.h"
#include "engine/core/stream/MemStream.h"
#include "engine/document/PdfDocument.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"

namespace {

// The same 16 bytes are spelled twice. The lower-case digits go into the PDF's hex strings, and
// the upper-case text is what "DOC" must read and what the declarations are enciphered with.
// Change one and the other has to follow.
const char kIdHex[] = "0123456789abcdeffedcba9876543210";
const char kDocumentId[] = "0123456789ABCDEFFEDCBA9876543210";
// The two declarations differ in activationNm alone, "T" for the trailer and "C" for the catalog,
// so the text read back tells which place it came from.
const char kTrailerDeclaration[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><TalkActivate><TalkClassDeclaration activationNm=\"T\"/>"
    "</TalkActivate>";
const char kCatalogDeclaration[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><TalkActivate><TalkClassDeclaration activationNm=\"C\"/>"
    "</TalkActivate>";

enum class IdForm { kNone, kDirect, kReference, kEmptyArray, kNumberFirst };
// Bit values, so that a case can ask for both places at once: kTrailer | kCatalog is 3. The enum
// is unscoped and "|" on it gives an int, which is why the places are passed as int.
enum Where { kNowhere = 0, kTrailer = 1, kCatalog = 2 };

// A one-page document with the id and "Talk" strings asked for. A "Talk" string holds Base64
// text, which a literal string carries as it is.
std::string MakeBook(IdForm id, int where, const std::string& trailerTalk, const std::string& catalogTalk) {
  PdfFixture pdf;
  std::string catalog = "<< /Type /Catalog /Pages 2 0 R";
  // The text goes between the parentheses with no escaping, so it must hold no backslash and no
  // unbalanced parenthesis.
  if (where & kCatalog) catalog += " /Talk (" + catalogTalk + ")";
  pdf.object(1, catalog + " >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  // Both strings of the array get the same bytes, so the expected "DOC" does not depend on which
  // of them is read.
  std::string idArray = std::string("[<") + kIdHex + "> <" + kIdHex + ">]";
  std::string trailer = "/Root 1 0 R";
  switch (id) {
    case IdForm::kNone:
      break;
    case IdForm::kDirect:
      trailer += " /ID " + idArray;
      break;
    case IdForm::kReference:
      pdf.object(4, idArray);
      trailer += " /ID 4 0 R";
      break;
    case IdForm::kEmptyArray:
      trailer += " /ID []";
      break;
    case IdForm::kNumberFirst:
      // A usable string stands second, after the number 1. The case expects no id, so a later
      // string must not be taken in place of the first entry.
      trailer += std::string(" /ID [1 <") + kIdHex + ">]";
      break;
  }
  if (where & kTrailer) trailer += " /Talk (" + trailerTalk + ")";
  return pdf.finishClassic(trailer);
}

// "(none)" stands for a null lookup, which keeps a missing key apart from an empty value. The copy
// goes by length, so a zero byte would not cut the text short.
std::string Value(const CTalkActivation& activation, const char* key) {
  const ByteString* value = activation.Lookup(key);
  return value ? std::string(value->data, value->length) : std::string("(none)");
}

TEST(CTalkActivation, TheDocumentIdAndTheDeclarationComeFromTrailerOrCatalog) {
  const std::string trailerTalk = kv::talk::EncipherTalkDeclaration(kDocumentId, kTrailerDeclaration);
  const std::string catalogTalk = kv::talk::EncipherTalkDeclaration(kDocumentId, kCatalogDeclaration);
  // Well-formed Base64 and cipher text, but made under another document's id: it must fail at
  // deciphering, not at decoding.
  const std::string otherKey =
      kv::talk::EncipherTalkDeclaration("00000000000000000000000000000000", kTrailerDeclaration);
  // Enciphering reports failure as an empty text. Without this stop, the cases that expect no
  // declaration could pass just because there was none in the file.
  ASSERT_FALSE(trailerTalk.empty());
  struct Case {
    const char* what;
    IdForm id;
    int where;
    std::string trailerTalk, catalogTalk;
    std::string doc, talk;
  };
  const Case cases[] = {
      {"a direct id, no Talk: DOC only", IdForm::kDirect, kNowhere, "", "", kDocumentId, "(none)"},
      {"an id by reference", IdForm::kReference, kNowhere, "", "", kDocumentId, "(none)"},
      {"Talk in the trailer", IdForm::kDirect, kTrailer, trailerTalk, "", kDocumentId, kTrailerDeclaration},
      {"Talk in the catalog", IdForm::kReference, kCatalog, "", catalogTalk, kDocumentId,
       kCatalogDeclaration},
      {"the trailer's Talk wins", IdForm::kDirect, kTrailer | kCatalog, trailerTalk, catalogTalk, kDocumentId,
       kTrailerDeclaration},
      {"no id: neither", IdForm::kNone, kTrailer, trailerTalk, "", "(none)", "(none)"},
      {"an empty id array: neither", IdForm::kEmptyArray, kTrailer, trailerTalk, "", "(none)", "(none)"},
      {"an id that does not begin with a string: neither", IdForm::kNumberFirst, kTrailer, trailerTalk, "",
       "(none)", "(none)"},
      {"a Talk that is no Base64 AES text: DOC only", IdForm::kDirect, kTrailer, "not a declaration", "",
       kDocumentId, "(none)"},
      {"a Talk of another document's key: DOC only", IdForm::kDirect, kTrailer, otherKey, "", kDocumentId,
       "(none)"},
  };
  TestTempDir dir;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = MakeBook(c.id, c.where, c.trailerTalk, c.catalogTalk);
    // The outside check of the fixtures runs where qpdf is installed; the reading below is tested
    // either way.
    if (haveTool("qpdf")) {
      const std::string path = dir.write("book" + std::to_string(n++) + ".pdf", bytes);
      std::string report;
      // An /ID that is no array of strings is a fault qpdf warns of (3); every other fixture is clean.
      const int status = runCommandStatus("qpdf --check " + shellQuote(path) + " 2>&1", &report);
      const bool malformed = c.id == IdForm::kEmptyArray || c.id == IdForm::kNumberFirst;
      EXPECT_EQ(status, malformed ? 3 : 0) << report;
    }
    FixtureTable table(bytes);
    // A failed ASSERT leaves the whole test, so the cases after this one are not run.
    ASSERT_TRUE(table->ok);
    CTalkActivation activation(table.get());
    EXPECT_EQ(Value(activation, "DOC"), c.doc);
    EXPECT_EQ(Value(activation, "TALK"), c.talk);
    // With no usable id there is no key either, so the map is not even made, although these cases
    // do carry a "Talk" string in the trailer.
    if (c.doc == "(none)") {
      EXPECT_EQ(activation.map, nullptr);
    }
  }
}

TEST(CTalkActivation, TheStepsAreInversesAndFailuresReadEmpty) {
  // The length is given because the first byte is zero: read as a C string, the id would be empty.
  // Two upper-case digits per byte give "0001FEFF".
  ByteString id("\x00\x01\xfe\xff", 4);
  EXPECT_EQ(kv::talk::TalkDocumentIdText(&id), "0001FEFF");
  EXPECT_EQ(kv::talk::TalkDocumentIdText(nullptr), "");

  const std::string declaration = "<TalkActivate/>";
  const std::string cipher = kv::talk::EncipherTalkDeclaration("ID", declaration);
  ByteString talk(cipher.c_str());
  EXPECT_EQ(kv::talk::DecipherTalkDeclaration("ID", &talk), declaration);
  EXPECT_EQ(kv::talk::DecipherTalkDeclaration("id", &talk), "");  // the key depends on the exact text
  // "%" is outside the Base64 alphabet, so this fails before any deciphering.
  ByteString garbage("%%%");
  EXPECT_EQ(kv::talk::DecipherTalkDeclaration("ID", &garbage), "");
  EXPECT_EQ(kv::talk::DecipherTalkDeclaration("ID", nullptr), "");
  // A declaration of 16 bytes exactly takes a whole block of padding.
  const std::string block(16, 'x');
  // 16 bytes of text and 16 of padding make 32 bytes of cipher text; reading it back has to drop
  // the second block whole and keep the first.
  ByteString whole(kv::talk::EncipherTalkDeclaration("ID", block).c_str());
  EXPECT_EQ(kv::talk::DecipherTalkDeclaration("ID", &whole), block);

  // The casts choose between the constructors for a table and for a document; a bare nullptr would
  // fit both.
  CTalkActivation none(static_cast<CrossRefTable*>(nullptr));
  EXPECT_EQ(none.Lookup("DOC"), nullptr);
  CTalkActivation noDocument(static_cast<PdfDocument*>(nullptr));
  EXPECT_EQ(noDocument.map, nullptr);
}

// As the book asks it: over the open document.
TEST(CTalkActivation, AnOpenDocumentGivesItsDeclaration) {
  std::string bytes = MakeBook(IdForm::kDirect, kCatalog, "",
                               kv::talk::EncipherTalkDeclaration(kDocumentId, kCatalogDeclaration));
  createRefCountLock();
  // The stream is given a pointer into bytes. That string is declared before the document and so
  // destroyed after it, which keeps the pointer valid for the document's whole life; do not change
  // bytes while doc is open.
  PdfDocument doc(new MemStream(&bytes[0], 0, static_cast<int>(bytes.size()), nullptr), PdfOpenOptions());
  ASSERT_TRUE(doc.isOk());
  CTalkActivation activation(&doc);
  EXPECT_EQ(Value(activation, "DOC"), kDocumentId);
  EXPECT_EQ(Value(activation, "TALK"), kCatalogDeclaration);
}

}  // namespace
