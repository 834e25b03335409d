/*
 * Builds the PDF files the form tests run on, in memory and object by object, and offers helpers
 * that turn what the engine holds back into comparable strings. A test passes the bytes of
 * formDocument or quizDocument to a FormFile, which writes them into its own folder, and then
 * opens the resulting path with a FormSession. The objects refer to each other by number, so the
 * numbers in the Annots, Fields, Kids and Parent entries have to agree with the FormFixtureObject
 * values the tests look up.
 */
#include "forms/tests/FormFixtures.h"

#include <cstdio>

#include "engine/core/objects/PdfDict.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "tests/support/PdfFixture.h"

namespace {

// The page is always object 3, the first one. Passing false for withPage leaves /P out, so the
// widget's page can only be learned from an Annots array.
std::string widget(const std::string& entries, const std::string& rect, bool withPage = true) {
  return "<< /Type /Annot /Subtype /Widget " + std::string(withPage ? "/P 3 0 R " : "") + "/Rect [" + rect +
         "] " + entries + " >>";
}

}  // namespace

std::string formDocument() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  // Holds widgets only: the nodes 20, 30, 50, 70, 72 and 73 have no place on a page. The widget 23
  // is left out too, and that alone makes it pageless, since it has no /P either.
  f.object(
      3,
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R "
      "15 0 R 16 0 R 17 0 R 21 0 R 22 0 R 31 0 R 32 0 R 40 0 R 41 0 R 42 0 R 43 0 R 51 0 R 52 0 R 71 0 R "
      "44 0 R] >>");
  f.object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [18 0 R 19 0 R] >>");
  // Some entries are irregular on purpose: 10 comes twice, 21 stands beside its own parent 20, and
  // the last entry is a dictionary written in place. Object 73 is not listed and can be reached
  // only through 72.
  f.object(
      5,
      "<< /Fields [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 15 0 R 16 0 R 17 0 R 18 0 R 19 0 R 20 0 R 21 0 R "
      "23 0 R 30 0 R 40 0 R 41 0 R 42 0 R 43 0 R 50 0 R 70 0 R 72 0 R 44 0 R 10 0 R "
      "<< /T (direct) /FT /Tx /Type /Annot /Subtype /Widget /Rect [0 0 10 10] >>] "
      "/DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 6 0 R /ZaDb 7 0 R >> >> /TAVRO_KEY 2.5 /TAVRO_INT 3 >>");
  f.object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  f.object(7, "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>");
  f.object(8, "<< /Type /Sig /Filter /Kaviro.Sign /SubFilter /kv.detached >>");
  const std::string da = "/DA (/Helv 10 Tf 0 g) ";
  f.object(objName, widget("/FT /Tx /T (name) /MaxLen 20 /Contents (Your name) " + da, "10 260 110 280"));
  f.object(objHangul, widget("/FT /Tx /T <FEFFD55CAE00> " + da, "10 230 110 250"));
  // The doubled backslash leaves \351 in the file, the PDF octal escape for byte E9, which is é in
  // PDFDocEncoding.
  f.object(objCafe, widget("/FT /Tx /T (caf\\351) " + da, "10 200 110 220"));
  f.object(objAgree, widget("/FT /Btn /T (agree) /AP << /N << /Yes 60 0 R /Off 61 0 R >> >> /AS /Off "
                            "/MK << /CA (4) >> " +
                                da,
                            "120 260 140 280"));
  // 131072 is the Combo bit. /V (b) names the option at index 1 while /I [2] points to Cherry, so
  // a test can tell which of the two entries was used.
  f.object(objPick, widget("/FT /Ch /Ff 131072 /T (pick) /Opt [[(a) (Apple)] [(b) (Banana)] [(c) (Cherry)]] "
                           "/TI 1 /V (b) /I [2] " +
                               da,
                           "150 260 250 280"));
  // 2097152 is the MultiSelect bit. There is no /TI here, unlike in "pick".
  f.object(objList, widget("/FT /Ch /Ff 2097152 /T (list) /Opt [(x) (y) (z)] " + da, "150 200 250 250"));
  f.object(objOpted, widget("/FT /Btn /T (opted) /Opt [(First) (Second)] /V /1 "
                            "/AP << /N << /1 60 0 R /Off 61 0 R >> >> /AS /1 " +
                                da,
                            "120 230 140 250"));
  f.object(objSig, widget("/FT /Sig /T (sig) /V 8 0 R", "10 10 60 40"));
  f.object(objPage2a, widget("/FT /Tx /T (p2a) " + da, "10 260 110 280", false));
  f.object(objPage2b, widget("/FT /Tx /T (p2b) " + da, "10 230 110 250", false));
  // The type, the flags, the name and the value stand here only. The kids add their appearances,
  // and /AS /A on the first agrees with /V /A.
  f.object(objRadio, "<< /FT /Btn /Ff 49152 /T (choice) /V /A /Kids [21 0 R 22 0 R] >>");
  f.object(objRadioA,
           widget("/Parent 20 0 R /AP << /N << /A 62 0 R /Off 63 0 R >> >> /AS /A /MK << /CA (l) >>",
                  "10 150 30 170"));
  f.object(objRadioB,
           widget("/Parent 20 0 R /AP << /N << /B 62 0 R /Off 63 0 R >> >> /AS /Off /MK << /CA (l) >>",
                  "40 150 60 170"));
  f.object(objNoPage, widget("/FT /Tx /T (nopage) " + da, "10 10 20 20", false));
  // The kids have neither /FT nor /DA, so both must be inherited from this node.
  f.object(objParent, "<< /FT /Tx /T (parent) /Kids [31 0 R 32 0 R] /DA (/Helv 9 Tf 0 g) >>");
  f.object(objKid, widget("/Parent 30 0 R /T (kid) /V (inside)", "10 120 110 140"));
  f.object(objOther, widget("/Parent 30 0 R /T (other)", "10 90 110 110"));
  // 65536 is the Pushbutton bit; "locked" below adds 1, the ReadOnly bit, which makes 65537.
  f.object(objPush,
           widget("/FT /Btn /Ff 65536 /T (push) /MK << /CA (Go) /I 64 0 R >> " + da, "200 10 280 40"));
  f.object(objReadOnly, widget("/FT /Btn /Ff 65537 /T (locked) /MK << /CA (No) >> " + da, "200 50 280 80"));
  f.object(objTestQ1,
           widget("/FT /Tx /T (TAVROTEST_Q1) /TAVROTEST_SCORE_FORMAT (%d points) " + da, "160 120 200 140"));
  // The rectangle 100 100 140 140 lies inside the area's 0 0 150 150, while that of the next field
  // starts at 200 200, outside it.
  f.object(objTestQa1, widget("/FT /Tx /T (TAVROTEST_QA_1) " + da, "100 100 140 140"));
  f.object(objTestQa2, widget("/FT /Tx /T (TAVROTEST_QA_2) " + da, "200 200 240 240"));
  // The three extra entries are a real, a name and a boolean. The kid "score" repeats two of the
  // keys with integers, so group and kid differ in both value and type.
  f.object(objGroup,
           "<< /FT /Tx /T (TAVROTEST_G1) /Kids [51 0 R 52 0 R] /TAVRO_SCORE 4.5 /TAVRO_STYLE /Bold "
           "/TAVRO_ON true >>");
  // Only the first of the three entries is an array of four numbers; the second is one number
  // short and the third is a string.
  f.object(objArea,
           widget("/Parent 50 0 R /T (AREA) /TAVRO_LINE_DESTS [[1 2 3.5 4] [1 2 3] (x)]", "0 0 150 150"));
  f.object(objScore, widget("/Parent 50 0 R /T (score) /TAVRO_STYLE 3 /TAVRO_SCORE 2", "160 10 190 30"));
  // Following Kids from 70 leads to 71, and from there to 70 and 71 again, so a walk that doesn't
  // remember where it has been would never end.
  f.object(objLoop, "<< /FT /Tx /T (loop) /Kids [71 0 R] >>");
  f.object(objLoopKid, widget("/Parent 70 0 R /T (back) /Kids [70 0 R 71 0 R]", "10 60 20 70"));
  f.object(objCycleA, "<< /FT /Tx /T (cycleA) /Parent 73 0 R /Kids [73 0 R] >>");
  f.object(objCycleB, "<< /FT /Tx /T (cycleB) /Parent 72 0 R /Kids [72 0 R] >>");
  f.stream(60, "/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "0 g 4 4 12 12 re f");
  // An empty stream is still a valid appearance: the Off state exists and draws nothing.
  f.stream(61, "/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "");
  f.stream(62, "/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "0 g 10 10 m 5 10 l 10 5 l f");
  f.stream(63, "/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "");
  // One grey pixel of eight bits, so the data is exactly one byte.
  f.stream(64,
           "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
           "\x80");
  return f.finishClassic("/Root 1 0 R");
}

// dir is declared before path, so the folder exists by the time write puts the file into it and
// returns the path.
FormFile::FormFile(const std::string& bytes, const char* name) : path(dir.write(name, bytes)) {}

std::string FormSession::entry(int objNum, const char* key) {
  ScopedObject dict, value;
  table()->fetch(objNum, 0, &dict);
  if (!dict.isDict()) return "<no dict>";
  // The raw lookup leaves a reference unresolved, so an appearance prints as << /N 12 0 R >> and
  // not as the stream behind it.
  dict.getDict()->lookupRaw(key, &value);
  if (value.isNone() || value.isNull()) return "<absent>";
  // printTo writes only to a FILE, so the text takes a detour through a temporary file, which the
  // system removes once it is closed.
  FILE* out = tmpfile();
  if (!out) return "<no file>";
  value.printTo(out);
  std::string text;
  // Needed between writing and reading the same stream; without it the read would start at the end
  // and find nothing.
  rewind(out);
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, out)) > 0) text.append(buffer, n);
  fclose(out);
  return text;
}

// Takes the length from the string itself, so the zero bytes in UTF-16 names survive.
std::string bytesOf(const ByteString* s) {
  return s ? std::string(s->data, (size_t)s->length) : std::string("<null>");
}

// TAVROTEST_1: a Text question (its check box's on-state /dog is the correct answer) and its
// answer box; TAVROTEST_2: a Check question whose correct answer is box x, with boxes x and y;
// TAVROTEST_.SCORE: the score field of the group "TAVROTEST_".
std::string quizDocument() {
  // The dots here are part of each /T and every field stands directly in Fields: names such as
  // TAVROTEST_1.Q don't come from a tree with Kids.
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 5 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3,
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R "
           "15 0 R] >>");
  f.object(5,
           "<< /Fields [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 15 0 R] /DA (/Helv 10 Tf 0 g) "
           "/DR << /Font << /Helv 6 0 R >> >> >>");
  f.object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  auto widget = [](const std::string& entries, const char* rect) {
    return "<< /Type /Annot /Subtype /Widget /P 3 0 R /Rect [" + std::string(rect) + "] " + entries + " >>";
  };
  // The on-state's name becomes a key of the /N dictionary, and that is where the quiz keeps its
  // correct answer. Every box starts as /Off.
  auto box = [&](const char* name, const char* on, const char* rect, const std::string& more) {
    return widget("/FT /Btn /T (" + std::string(name) + ") /AS /Off /AP << /N << /" + on +
                      " 20 0 R /Off 21 0 R >> >> " + more,
                  rect);
  };
  f.object(10, box("TAVROTEST_1.Q", "dog", "10 250 30 270", "/TAVROTEST_TYPE /Text"));
  f.object(11, widget("/FT /Tx /T (TAVROTEST_1.A)", "40 250 200 270"));
  f.object(12, box("TAVROTEST_2.Q", "x", "10 200 30 220", "/TAVROTEST_TYPE /Check"));
  f.object(13, box("TAVROTEST_2.A.1", "x", "40 200 60 220", ""));
  f.object(14, box("TAVROTEST_2.A.2", "y", "70 200 90 220", ""));
  f.object(15, widget("/FT /Tx /T (TAVROTEST_.SCORE)", "10 100 200 130"));
  const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 20 20]";
  f.stream(20, form, "0 0 1 rg 2 2 16 16 re f");
  f.stream(21, form, "");
  return f.finishClassic("/Root 1 0 R");
}
