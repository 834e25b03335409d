/*
 * Checks the exact PDF text that values and saved objects are written as. The first two tests use
 * an XPDObj without a document, so values go straight through writeValue into a small buffer and
 * references keep the numbers they were given. The third builds a source PDF, removes one object
 * through the writer and searches the saved bytes, which covers the paths that depend on the
 * cross-reference table.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/base/XBuffer.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/document/PdfDocument.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"
#include "writer/fullsave/XTavroWriter.h"
#include "writer/objects/XPDObj.h"

namespace {

// Releases the value once its text is in the buffer, so a caller can write each value only once.
std::string written(XPDObj* owner, PdfObject* v) {
  XBuffer b(0, 64);
  owner->writeValue(&b, v, false);
  v->release();
  return std::string((const char*)b.data, (size_t)b.length);
}

// The explicit length keeps embedded zero bytes, at which construction from a plain C string would
// stop.
std::string text(const char* bytes, int n) { return std::string(bytes, (size_t)n); }

}  // namespace

TEST(XPDObjWrite, ValuesFollowTheSerialisationRules) {
  // formatWriterReal prints with a limit of 96 bytes, so its caller must provide that much room.
  // The result is the expected text for 1e39, which is clamped to the same 3.403e38.
  char huge[96];
  formatWriterReal(3.403e38, huge);
  struct Case {
    const char* what;
    PdfObject value;
    std::string expected;
  };
  auto real = [](double d) {
    PdfObject o;
    o.makeReal(d);
    return o;
  };
  auto name = [](const char* n) {
    PdfObject o;
    o.makeName(n);
    return o;
  };
  auto str = [](const std::string& s) {
    PdfObject o;
    o.makeString(new ByteString(s.data(), (int)s.size()));
    return o;
  };
  // The reals reach both rounding stages: 0.123456 does not read back from five decimals (0.12346)
  // but does from six, while 1.0 / 3 fails up to twelve and falls back to 0.33333, whose error of
  // about 3.3e-6 is within the 1e-5 allowed at its magnitude of 1.
  Case cases[] = {
      {"whole real", real(3.0), "3.0"},
      {"real below the smallest float", real(1e-40), "0.0"},
      {"real beyond the largest float", real(1e39), std::string(huge)},
      {"six decimals as read", real(0.123456), "0.123456"},
      {"a last digit kept", real(0.100006), "0.100006"},
      {"twelve decimals as read", real(841.440002441406), "841.440002441406"},
      {"a computed third rounded to five", real(1.0 / 3), "0.33333"},
      {"double noise dropped", real(0.1 + 0.2), "0.3"},
      {"half", real(0.5), "0.5"},
      {"two decimals", real(1.25), "1.25"},
      {"small value keeps its digits", real(0.000488281), "0.000488281"},
      {"tiny value keeps its digits", real(-0.000004), "-0.000004"},
      {"negative", real(-12.5), "-12.5"},
      {"name with a space", name("a b"), "/a#20b"},
      {"name with a number sign", name("a#b"), "/a#23b"},
      {"name with UTF-8 bytes", name("\xC3\xA9"), "/#C3#A9"},
      {"name with delimiters", name("x/(y)"), "/x#2F#28y#29"},
      {"string with parentheses", str("a(b)"), "(a\\(b\\))"},
      {"string with control and high bytes", str(text("\x00\x07\xFF", 3)), text("(\x00\x07\\377)", 8)},
      {"string with line ends and a backslash", str("a\nb\r\t\\"), "(a\\nb\\r\\t\\\\)"},
  };
  XPDObj owner;
  for (Case& c : cases) EXPECT_EQ(written(&owner, &c.value), c.expected) << c.what;
  // PDF reals have no exponent form, so even the largest value must be spelled out in digits.
  EXPECT_EQ(std::string(huge).find('e'), std::string::npos);
}

TEST(XPDObjWrite, ContainersAndReferencesWithoutADocument) {
  XPDObj owner;
  PdfObject a;
  a.makeArray(nullptr);
  PdfObject item;
  a.getArray()->add(item.makeInt(0));
  a.getArray()->add(item.makeInt(612));
  a.getArray()->add(item.makeRef(7, 0));
  a.getArray()->add(item.makeBool(true));
  a.getArray()->add(item.makeNull());
  EXPECT_EQ(written(&owner, &a), "[0 612 7 0 R true null]");
  PdfObject d;
  d.makeDict(nullptr);
  d.getDict()->set("Type", item.makeName("Page"));
  d.getDict()->set("Parent", item.makeRef(3, 0));
  d.getDict()->set("Count", item.makeInt(2));
  // A name's slash already separates it from the key, while a reference or an integer needs a
  // space.
  EXPECT_EQ(written(&owner, &d), "<</Type/Page/Parent 3 0 R/Count 2>>");
}

// A deleted object: a dictionary leaves the entry out, an array keeps its place with 0 0 R; a
// source object stream is written as a null object.
TEST(XPDObjWrite, DeletedReferencesAndSourceObjectStreams) {
  createRefCountLock();
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  // Object 3 refers to 4 both as a dictionary value and as an array element, so one removal
  // exercises both rules.
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Extra 4 0 R /List [4 0 R 5 0 R] >>");
  f.object(4, "(gone)");
  f.stream(5, "/Type /ObjStm /N 1 /First 4", "9 0 (x)");
  TempFile file(f.finishClassic("/Root 1 0 R"));
  XTavroWriter writer;
  ASSERT_EQ(writer.open(new PdfDocument(new ByteString(file.path.c_str()), nullptr)), 0);
  EXPECT_EQ(writer.removeObject(4, 0), 1);
  XBuffer* out = new XBuffer(0, 4096);
  writer.setOutput(out);
  ASSERT_EQ(writer.save(), 0);
  std::string saved((const char*)out->data, (size_t)out->length);
  // Objects are renumbered densely in source order: 4 keeps its number as a free entry.
  EXPECT_NE(
      saved.find("3 0 obj\n<</Type/Page/Parent 2 0 R/MediaBox[0 0 10 10]/List[0 0 R 5 0 R]>>\nendobj\n"),
      std::string::npos)
      << saved;
  // writeStream ends its null with a line break and writeObjectBody adds only endobj after a
  // stream, hence the single break between them.
  EXPECT_NE(saved.find("5 0 obj\nnull\nendobj\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("(gone)"), std::string::npos);
}
