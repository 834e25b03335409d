/*
 * Builds stream dictionaries by hand, lets applyFilters turn them into a chain of decoding
 * streams, and checks the decoded bytes, the reported errors and the printed filter text.
 * DictBuilder holds the dictionary, deflateWhole and hexEncode prepare the raw data, and
 * decodeWith builds the chain, reads it and frees it. Deleting the head of a chain also frees the
 * streams below it, so a test deletes only the stream that applyFilters returned. Where messages
 * are checked, the ErrorCapture is created before the chain, because building the chain may
 * already report.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/stream/EOFStream.h"
#include "engine/core/stream/Stream.h"
#include "tests/support/StreamTestUtil.h"

namespace {
// Builds stream dictionaries from a few entries.
class DictBuilder {
public:
  DictBuilder() { dict.makeDict(nullptr); }
  ~DictBuilder() { dict.release(); }
  DictBuilder& name(const char* key, const char* value) {
    PdfObject v;
    v.makeName(value);
    dict.getDict()->set(key, &v);
    return *this;
  }
  DictBuilder& integer(const char* key, int value) {
    PdfObject v;
    v.makeInt(value);
    dict.getDict()->set(key, &v);
    return *this;
  }
  // Hands value over to the dictionary: the tests do not release it afterwards.
  DictBuilder& object(const char* key, PdfObject* value) {
    dict.getDict()->set(key, value);
    return *this;
  }
  // The dictionary belongs to the builder and is released with it, so the pointer is good only
  // while the builder lives.
  PdfDict* get() { return dict.getDict(); }
  PdfObject dict;
};

PdfObject nameArray(std::initializer_list<const char*> names) {
  PdfObject array;
  array.makeArray(nullptr);
  for (const char* n : names) {
    PdfObject item;
    if (n)
      item.makeName(n);
    else
      item.makeInt(7);  // not a name
    // add() moves the item in and leaves it none, so there is nothing to release here.
    array.getArray()->add(&item);
  }
  return array;
}

// Colors and bits per component are left out and take their defaults of 1 and 8, so with columns 4
// an encoded PNG row is 5 bytes: the tag and 4 data bytes.
PdfObject predictorParms(int predictor, int columns) {
  PdfObject parms;
  parms.makeDict(nullptr);
  PdfObject p, c;
  p.makeInt(predictor);
  c.makeInt(columns);
  parms.getDict()->set("Predictor", &p);
  parms.getDict()->set("Columns", &c);
  return parms;
}

Bytes deflateWhole(const Bytes& data) {
  // compressBound gives the worst-case size; compress2 then overwrites size with the bytes really
  // written, and the resize below cuts off the unused tail.
  uLongf size = compressBound((uLong)data.size());
  Bytes out(size);
  compress2(out.data(), &size, data.data(), (uLong)data.size(), 6);
  out.resize(size);
  return out;
}

Bytes hexEncode(const Bytes& data) {
  static const char digits[] = "0123456789abcdef";
  Bytes out;
  for (unsigned char b : data) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  // The end mark of ASCIIHex data: the single byte 0x4A becomes "4a>".
  out.push_back('>');
  return out;
}

Bytes decodeWith(DictBuilder& dict, const Bytes& raw) {
  Stream* base = makeMemStream(raw);
  // With no filter to apply this is base itself, otherwise a stream that owns base; deleting chain
  // is right in both cases, and deleting base as well would free it twice.
  Stream* chain = base->applyFilters(dict.get(), 0);
  Bytes out = readAll(chain);
  delete chain;
  return out;
}

TEST(StreamFilterFactory, NoFilterGivesTheStreamItself) {
  DictBuilder dict;
  Stream* base = makeMemStream(toBytes("raw"));
  EXPECT_EQ(base->applyFilters(dict.get(), 0), base);
  delete base;
}

TEST(StreamFilterFactory, ArrayChainsInOrder) {
  Bytes source = sampleData(5000, 9);
  DictBuilder dict;
  // The first name is the first decoder to run on the raw bytes, so the data is encoded the other
  // way round: deflated first, then written as hex.
  PdfObject filters = nameArray({"AHx", "FlateDecode"});
  dict.object("Filter", &filters);
  EXPECT_EQ(decodeWith(dict, hexEncode(deflateWhole(source))), source);
}

TEST(StreamFilterFactory, DecodeParmsArrayMatchesFiltersAndMayBeShort) {
  // Rows of 4 bytes with PNG tag 2 (Up) against a zero row above: the data itself.
  Bytes rows{2, 1, 2, 3, 4, 2, 1, 1, 1, 1};
  // The second row adds to the first: 1+1, 2+1, 3+1 and 4+1 give 2 3 4 5.
  Bytes decoded{1, 2, 3, 4, 2, 3, 4, 5};
  Bytes raw = hexEncode(deflateWhole(rows));
  {
    DictBuilder dict;  // [AHx Fl] with [null <<Predictor 12>>]
    PdfObject filters = nameArray({"AHx", "Fl"});
    PdfObject parms;
    parms.makeArray(nullptr);
    PdfObject none;
    // The null holds the place of AHx, so that the predictor dictionary at index 1 lines up with
    // Fl at index 1.
    none.makeNull();
    PdfObject predictor = predictorParms(12, 4);
    parms.getArray()->add(&none);
    parms.getArray()->add(&predictor);
    dict.object("Filter", &filters).object("DecodeParms", &parms);
    EXPECT_EQ(decodeWith(dict, raw), decoded);
  }
  {
    DictBuilder dict;
    PdfObject filters = nameArray({"ASCIIHexDecode", "FlateDecode"});
    PdfObject parms;
    parms.makeArray(nullptr);
    PdfObject none;
    none.makeNull();
    parms.getArray()->add(&none);  // shorter than the filters: Flate gets the defaults
    dict.object("Filter", &filters).object("DecodeParms", &parms);
    // Without a predictor the tag bytes stay in the output, so getting rows back unchanged shows
    // that Flate ran with its defaults.
    EXPECT_EQ(decodeWith(dict, raw), rows);
  }
  {
    DictBuilder dict;  // a DecodeParms dictionary with a Filter array reaches no filter
    PdfObject filters = nameArray({"AHx", "Fl"});
    PdfObject predictor = predictorParms(12, 4);
    dict.object("Filter", &filters).object("DecodeParms", &predictor);
    EXPECT_EQ(decodeWith(dict, raw), rows);
  }
  {
    DictBuilder dict;  // a single filter takes the dictionary
    PdfObject predictor = predictorParms(12, 4);
    dict.name("Filter", "FlateDecode").object("DecodeParms", &predictor);
    EXPECT_EQ(decodeWith(dict, deflateWhole(rows)), decoded);
  }
}

TEST(StreamFilterFactory, AbbreviatedKeysOnlyWhenFullOnesAreMissing) {
  Bytes rows{2, 1, 2, 3, 4};
  {
    DictBuilder dict;
    PdfObject predictor = predictorParms(12, 4);
    dict.name("F", "Fl").object("DP", &predictor);
    EXPECT_EQ(decodeWith(dict, deflateWhole(rows)), Bytes({1, 2, 3, 4}));
  }
  {
    DictBuilder dict;
    PdfObject predictor = predictorParms(12, 4);
    // Filter is present, so F is not looked at: the data is only hex-decoded, 41 42 43 giving ABC,
    // and is not inflated.
    dict.name("Filter", "AHx").name("F", "Fl").object("DP", &predictor);
    EXPECT_EQ(decodeWith(dict, toBytes("414243>")), toBytes("ABC"));
  }
}

TEST(StreamFilterFactory, UnknownFilterReadsEmptyWithOneMessage) {
  DictBuilder dict;
  PdfObject filters = nameArray({"FlateDecode", "Bogus"});
  dict.object("Filter", &filters);
  ErrorCapture errors;
  Stream* base = makeMemStream(deflateWhole(toBytes("hidden")));
  Stream* chain = base->applyFilters(dict.get(), 0);
  // The unknown name still gets a stream of its own on top of a source, so the chain can be read
  // and deleted like any other; it yields nothing rather than the half-decoded data from below.
  EXPECT_EQ(chain->getStreamKind(), 10);
  ASSERT_NE(chain->getSource(), nullptr);
  EXPECT_EQ(chain->getSource()->getStreamKind(), 7);
  EXPECT_EQ(readAll(chain), Bytes());
  // Counted after the read, so this also shows that reading adds no second message.
  ASSERT_EQ(errors.all().size(), 1u);
  EXPECT_EQ(errors.all()[0].text, "Unknown filter 'Bogus'");
  EXPECT_EQ(errors.all()[0].category, 1);
  delete chain;
}

TEST(StreamFilterFactory, FaxParametersAndTheImageFilters) {
  // CCF with its parameters: K -1, 16 columns, black as 1; one all-white row (vertical 0).
  // Parameters of the wrong type keep their defaults (EndOfBlock given as an integer).
  DictBuilder dict;
  PdfObject parms;
  parms.makeDict(nullptr);
  // makeInt and makeBool return the object they fill, so one v can be refilled and passed on for
  // each entry.
  PdfObject v;
  parms.getDict()->set("K", v.makeInt(-1));
  parms.getDict()->set("Columns", v.makeInt(16));
  parms.getDict()->set("BlackIs1", v.makeBool(true));
  parms.getDict()->set("EndOfBlock", v.makeInt(0));
  dict.name("Filter", "CCF").object("DecodeParms", &parms);
  ErrorCapture errors;
  // The top bit of 0x80 is the one-bit vertical-0 code, which repeats the imaginary white row
  // above. BlackIs1 makes white 0, so 16 white pixels pack into two zero bytes.
  EXPECT_EQ(decodeWith(dict, Bytes{0x80}), Bytes({0, 0}));
  EXPECT_TRUE(errors.empty());
  // Only the kind of the stream is checked here; nothing is decoded, so the single byte need not
  // be a valid image.
  for (const char* name : {"CCITTFaxDecode", "JPXDecode"}) {
    DictBuilder d;
    d.name("Filter", name);
    Stream* base = makeMemStream(Bytes{0x80});
    Stream* chain = base->applyFilters(d.get(), 0);
    EXPECT_EQ(chain->getStreamKind(), name[0] == 'J' ? streamKindJPX : streamKindCCITTFax) << name;
    delete chain;
  }
}

TEST(StreamFilterFactory, NamesAreCaseSensitive) {
  DictBuilder dict;
  dict.name("Filter", "flatedecode");
  ErrorCapture errors;
  EXPECT_EQ(decodeWith(dict, deflateWhole(toBytes("x"))), Bytes());
  EXPECT_EQ(errors.count("Unknown filter 'flatedecode'"), 1);
}

TEST(StreamFilterFactory, BadFilterEntries) {
  {
    DictBuilder dict;
    PdfObject filters = nameArray({"AHx", nullptr});
    dict.object("Filter", &filters);
    ErrorCapture errors;
    // One bad entry empties the whole result, although AHx before it is valid and would decode to
    // "A".
    EXPECT_EQ(decodeWith(dict, toBytes("41>")), Bytes());
    EXPECT_EQ(errors.count("Bad filter name"), 1);
  }
  {
    DictBuilder dict;
    dict.integer("Filter", 3);
    ErrorCapture errors;
    // When Filter is neither a name nor an array, the raw bytes come through, unlike a bad entry
    // inside an array, which gives no data.
    EXPECT_EQ(decodeWith(dict, toBytes("41>")), toBytes("41>"));  // undecoded
    EXPECT_EQ(errors.count("Bad 'Filter' attribute in stream"), 1);
  }
}

TEST(StreamFilterFactory, FilterTextOfAChain) {
  DictBuilder dict;
  PdfObject filters = nameArray({"A85", "RL", "DCT"});
  dict.object("Filter", &filters);
  Stream* base = makeMemStream({});
  Stream* chain = base->applyFilters(dict.get(), 0);
  ByteString* text = chain->getFilterText(2, "  ");
  ASSERT_NE(text, nullptr);
  // The text runs from the bottom of the chain upwards, in the order of the Filter array, with the
  // indent repeated on every line.
  EXPECT_STREQ(text->data, "  /ASCII85Decode filter\n  /RunLengthDecode filter\n  << >> /DCTDecode filter\n");
  delete text;
  EXPECT_EQ(chain->getFilterText(1, ""), nullptr);
  EXPECT_FALSE(chain->isBinaryData(true));  // ASCII85 data at the bottom is text
  delete chain;
}
}  // namespace

// A Filter array of any length must neither recurse once per filter nor build a chain that
// deep: past the bound the stream reads as empty with one report, and every step of its life
// (read, reset, clone, delete) stays shallow.
TEST(StreamFilterFactory, FilterChainsAreBounded) {
  // Run-length literals grow the data by little, so the whole bound can be nested.
  auto runLength = [](const Bytes& data) {
    Bytes out;
    for (size_t i = 0; i < data.size(); i += 128) {
      size_t n = data.size() - i < 128 ? data.size() - i : 128;
      // A literal run stores its length minus one. "deep" becomes 3, d, e, e, p, 128, so a layer
      // adds 2 bytes while the data fits into one run of 128.
      out.push_back((unsigned char)(n - 1));
      out.insert(out.end(), data.begin() + i, data.begin() + i + n);
    }
    out.push_back(128);
    return out;
  };
  Bytes text = toBytes("deep");
  Bytes encoded = text;
  for (int i = 0; i < Stream::maxFilterChain; ++i) encoded = runLength(encoded);
  {
    DictBuilder dict;  // exactly at the bound: decoded in full
    PdfObject filters;
    filters.makeArray(nullptr);
    for (int i = 0; i < Stream::maxFilterChain; ++i) {
      PdfObject name;
      name.makeName("RL");
      filters.getArray()->add(&name);
    }
    dict.object("Filter", &filters);
    ErrorCapture errors;
    // The text comes back only if every layer was decoded: one layer fewer would leave length and
    // end bytes around it.
    EXPECT_EQ(decodeWith(dict, encoded), text);
    EXPECT_TRUE(errors.empty());
  }
  {
    DictBuilder dict;  // far beyond it
    PdfObject filters;
    filters.makeArray(nullptr);
    for (int i = 0; i < 100000; ++i) {
      PdfObject name;
      // Half the names are unknown, yet a single message is expected below, so the length has to
      // be checked before the names are reported one by one.
      name.makeName(i % 2 ? "AHx" : "Bogus");
      filters.getArray()->add(&name);
    }
    dict.object("Filter", &filters);
    ErrorCapture errors;
    Stream* chain = makeMemStream(encoded)->applyFilters(dict.get(), 0);
    EXPECT_EQ(readAll(chain), Bytes());
    // The clone must read as empty too and must not report again; the error count is taken only
    // after both chains are gone.
    Stream* copy = chain->clone();
    EXPECT_EQ(readAll(copy), Bytes());
    delete copy;
    delete chain;
    ASSERT_EQ(errors.all().size(), 1u);
    EXPECT_EQ(errors.all()[0].text, "Too many filters (100000) in stream");
  }
}

// A chain made by hand may still be long; deleting it must not take one stack frame per
// filter.
TEST(StreamFilterFactory, LongChainsAreDeletedWithoutRecursion) {
  Stream* chain = makeMemStream(toBytes("x"));
  // Each EOFStream takes over the stream before it, so the one delete below has to free a million
  // wrappers and the memory stream at the bottom.
  for (int i = 0; i < 1000000; ++i) chain = new EOFStream(chain);
  delete chain;
}
