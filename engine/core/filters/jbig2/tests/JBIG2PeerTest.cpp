// The test-side encoders checked by independent decoders: jbig2dec decodes every stream, and
// mutool and Ghostscript render it wrapped in a PDF, to the page the encoder started from
// (which is also what the filter decodes, see JBIG2StreamTest). Skips when a peer is missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "engine/core/filters/jbig2/tests/JBIG2TestStreams.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/StreamTestUtil.h"
#include "tests/support/TestTempDir.h"

namespace {
// Streams the peers cannot decode, with the reason; the filter's own tests cover them.
const std::map<std::string, std::string> peerSuppressions = {
    {"refinement-t0", "the peers do not implement intermediate generic regions"},
    {"refinement-t0-tpgron", "the peers do not implement intermediate generic regions"},
    {"text-arith-retained", "the peers do not implement retained coding statistics"},
    {"text-huffman-refine",
     "the peers read Huffman-coded refinements otherwise than RSIZE, byte boundary, RSIZE bytes of "
     "arithmetic data (their output is noise there); not settled against the standard yet"},
};

void writeFile(const std::string& path, const JBBytes& data) {
  writeFileBytes(path, Bytes(data.begin(), data.end()));
}

// A one-bit image from a PBM (P4) or a grey PGM (P5, black below 128) file.
bool readImage(const std::string& path, JBImage* image) {
  // Parses the header word by word, then reads the raster from the byte after it. Returns false
  // for other formats, bad sizes or too little pixel data; the image may already have been
  // replaced by then.
  Bytes data = readFileBytes(path);
  size_t pos = 0;
  // Returns the next header word, skipping white space and comments that run from # to the end of
  // the line. At the end of the data it returns an empty string, which atoi turns into 0 and the
  // size check rejects.
  auto token = [&]() {
    std::string t;
    while (pos < data.size()) {
      if (data[pos] == '#') {
        while (pos < data.size() && data[pos] != '\n') ++pos;
      } else if (isspace(data[pos])) {
        ++pos;
      } else {
        break;
      }
    }
    while (pos < data.size() && !isspace(data[pos])) t += (char)data[pos++];
    return t;
  };
  std::string magic = token();
  int w = atoi(token().c_str()), h = atoi(token().c_str());
  // A PGM has one more header field, the largest grey value. It is read only to get past it; the
  // threshold of 128 assumes 255.
  if (magic == "P5") token();
  // Exactly one white space byte separates header and raster. Skipping more could swallow pixel
  // bytes that happen to look like white space.
  ++pos;
  if (w <= 0 || h <= 0) return false;
  *image = JBImage(w, h);
  if (magic == "P4") {
    // PBM rows are padded to whole bytes, so a width of 45 takes 6 bytes.
    int line = (w + 7) / 8;
    if (data.size() < pos + (size_t)line * h) return false;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image->set(x, y, (data[pos + (size_t)y * line + x / 8] >> (7 - x % 8)) & 1);
    return true;
  }
  if (magic != "P5" || data.size() < pos + (size_t)w * h) return false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image->set(x, y, data[pos + (size_t)y * w + x] < 128);
  return true;
}

// Wraps the stream as the only image on a page whose size in points equals the image size in
// pixels. Rendered at 72 dpi, one image pixel then becomes one output pixel and the results can be
// compared exactly.
std::string pdfFor(const JBTestStream& t) {
  PdfFixture pdf("%PDF-1.5\n");
  std::string w = std::to_string(t.expected.width), h = std::to_string(t.expected.height);
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h +
                    "] /Resources << /XObject << /Im0 4 0 R >> >> /Contents 5 0 R >>");
  // Object 6 is referred to only when there are globals, matching the condition under which it is
  // written below.
  std::string params = t.globals.empty() ? "" : " /DecodeParms << /JBIG2Globals 6 0 R >>";
  pdf.stream(4,
             "/Type /XObject /Subtype /Image /Width " + w + " /Height " + h +
                 " /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode" + params,
             std::string(t.page.begin(), t.page.end()));
  // An image fills the unit square, so the matrix scales it to the full page.
  pdf.stream(5, "", "q " + w + " 0 0 " + h + " 0 0 cm /Im0 Do Q");
  if (!t.globals.empty()) pdf.stream(6, "", std::string(t.globals.begin(), t.globals.end()));
  return pdf.finishClassic("/Root 1 0 R");
}

// The parameter is an index into the shared list of streams, so one stream's failure or skip is
// reported separately from the others.
class JBIG2Peers : public ::testing::TestWithParam<size_t> {
protected:
  const JBTestStream& stream() {
    static const std::vector<JBTestStream>& streams = jbig2TestStreams();
    return streams[GetParam()];
  }
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so a suppressed stream reaches none
    // of the peers.
    if (peerSuppressions.count(stream().name)) GTEST_SKIP() << peerSuppressions.at(stream().name);
  }
  TestTempDir dir;
};

TEST_P(JBIG2Peers, Jbig2decDecodesTheSamePage) {
  if (!haveTool("jbig2dec")) GTEST_SKIP() << "jbig2dec missing";
  const JBTestStream& t = stream();
  std::string page = dir.file("page.jb2"), globals = dir.file("globals.jb2"), out = dir.file("out.pbm");
  writeFile(page, t.page);
  // The page data has no file header, which jbig2dec has to be told with -e. Given two files, it
  // takes the first as globals and the second as the page.
  std::string inputs = "-e '" + page + "'";
  if (!t.globals.empty()) {
    writeFile(globals, t.globals);
    inputs = "'" + globals + "' '" + page + "'";
  }
  // The exit status is checked first, so that a decoder failure is not mistaken for a wrong
  // picture.
  ASSERT_TRUE(runCommand("jbig2dec -q -t pbm -o '" + out + "' " + inputs + " 2>/dev/null"));
  JBImage decoded;
  ASSERT_TRUE(readImage(out, &decoded));
  EXPECT_TRUE(decoded == t.expected) << t.name;
}

TEST_P(JBIG2Peers, MutoolAndGhostscriptRenderTheSamePage) {
  const JBTestStream& t = stream();
  std::string pdf = dir.file("page.pdf");
  std::string text = pdfFor(t);
  writeFileBytes(pdf, Bytes(text.begin(), text.end()));
  // Counts the renderers that ran: one is enough for the test to count, and it is skipped only if
  // both are missing.
  int checked = 0;
  if (haveTool("mutool")) {
    std::string out = dir.file("mutool.pgm");
    // 72 dpi keeps the one-to-one pixel size set up by pdfFor, and -A 0 turns off anti-aliasing,
    // whose grey edges would make the threshold at 128 decide pixels.
    ASSERT_TRUE(runCommand("mutool draw -q -r 72 -A 0 -c gray -o '" + out + "' '" + pdf + "' 1 2>/dev/null"));
    JBImage rendered;
    ASSERT_TRUE(readImage(out, &rendered));
    EXPECT_TRUE(rendered == t.expected) << "mutool " << t.name;
    ++checked;
  }
  if (haveTool("gs")) {
    std::string out = dir.file("gs.pgm");
    // The pgmraw device writes the binary P5 format that readImage accepts.
    ASSERT_TRUE(runCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r72 -sOutputFile='" + out +
                           "' '" + pdf + "' 2>/dev/null"));
    JBImage rendered;
    ASSERT_TRUE(readImage(out, &rendered));
    EXPECT_TRUE(rendered == t.expected) << "gs " << t.name;
    ++checked;
  }
  if (!checked) GTEST_SKIP() << "neither mutool nor gs here";
}

// GoogleTest allows only letters, digits and underscores in parameter names, so the hyphens of the
// stream names are replaced.
std::string peerName(const ::testing::TestParamInfo<size_t>& info) {
  std::string name = jbig2TestStreams()[info.param].name;
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

// The range is evaluated while the tests are being registered, before main runs them, so
// jbig2TestStreams must be usable that early.
INSTANTIATE_TEST_SUITE_P(Streams, JBIG2Peers, ::testing::Range<size_t>(0, jbig2TestStreams().size()),
                         peerName);
}  // namespace
