// Every filter decodes what an independent encoder wrote: Ghostscript's PostScript encode
// filters, run at test time.
#include <gtest/gtest.h>

#include "engine/core/objects/PdfObject.h"
#include "engine/core/stream/Stream.h"
#include "tests/support/StreamTestUtil.h"

namespace {
struct EncoderCase {
  const char* label;
  // Pasted in after "/enc raw ", so it also carries the operands the encoder takes from the stack,
  // such as the parameter dictionary for LZW or the record size 0 for RunLengthEncode.
  const char* postscriptFilter;  // what precedes "filter" in the encoding program
  const char* filterName;        // the decoding filter's name in the stream dictionary
  int earlyChange;               // -1: no DecodeParms
};

class GhostscriptEncoded : public ::testing::TestWithParam<EncoderCase> {
protected:
  // Skipping in SetUp keeps the test body from running, so a machine without the tool reports a
  // skip and not a failure.
  void SetUp() override {
    if (!haveTool("gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  }
};

// Copies the data through the PostScript encoder in pieces of up to 4096 bytes. The loop writes
// each piece before it tests for the end, so the short last one is kept. The encoder is closed
// before the file beneath it, because closing it writes out its pending bytes and end marker. The
// label names the temporary files, so cases need different labels.
Bytes ghostscriptEncode(const Bytes& data, const std::string& filter, const std::string& label) {
  std::string in = tempFile(label + ".in"), out = tempFile(label + ".out");
  writeFileBytes(in, data);
  bool ok =
      runGhostscript("/in (" + in + ") (r) file def\n/raw (" + out + ") (w) file def\n/enc raw " + filter +
                     " filter def\n/buf 4096 string def\n"
                     "{ in buf readstring exch enc exch writestring not { exit } if } loop\n"
                     "enc closefile raw closefile\n");
  EXPECT_TRUE(ok) << label;
  return readFileBytes(out);
}

TEST_P(GhostscriptEncoded, DecodesBackToTheSource) {
  const EncoderCase& c = GetParam();
  // Large enough for LZW to fill and clear its table several times.
  Bytes source = sampleData(150000, 42);
  Bytes encoded = ghostscriptEncode(source, c.postscriptFilter, c.label);
  ASSERT_FALSE(encoded.empty());

  PdfObject dict;
  dict.makeDict(nullptr);
  PdfObject name;
  name.makeName(c.filterName);
  dict.getDict()->set("Filter", &name);
  // The decoder must be told the same EarlyChange the encoder used, or the two widen their LZW
  // codes at different points and the output goes wrong.
  if (c.earlyChange >= 0) {
    PdfObject parms;
    parms.makeDict(nullptr);
    PdfObject early;
    early.makeInt(c.earlyChange);
    parms.getDict()->set("EarlyChange", &early);
    dict.getDict()->set("DecodeParms", &parms);
  }
  // The stream is given the copy; dict stays with the test, which passes it to applyFilters and
  // releases it at the end.
  PdfObject dictCopy;
  dict.copyTo(&dictCopy);
  Stream* raw = makeMemStream(encoded, &dictCopy);
  Stream* decoded = raw->applyFilters(dict.getDict(), 0);
  ErrorCapture errors;
  EXPECT_EQ(readAll(decoded), source);
  EXPECT_EQ(readAll(decoded, 0), source);
  // The message is evaluated only when the check fails, so all()[0] is not reached on an empty
  // list.
  EXPECT_TRUE(errors.empty()) << errors.all()[0].text;
  delete decoded;
  dict.release();
}

INSTANTIATE_TEST_SUITE_P(
    Filters, GhostscriptEncoded,
    ::testing::Values(EncoderCase{"ahx", "/ASCIIHexEncode", "ASCIIHexDecode", -1},
                      EncoderCase{"a85", "/ASCII85Encode", "A85", -1},
                      EncoderCase{"lzw0", "<< /EarlyChange 0 >> /LZWEncode", "LZWDecode", 0},
                      EncoderCase{"lzw1", "<< /EarlyChange 1 >> /LZWEncode", "LZW", 1},
                      EncoderCase{"rl", "0 /RunLengthEncode", "RunLengthDecode", -1},
                      EncoderCase{"fl", "/FlateEncode", "FlateDecode", -1}),
    [](const ::testing::TestParamInfo<EncoderCase>& info) { return std::string(info.param.label); });
}  // namespace
