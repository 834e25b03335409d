/*
 * Exercises the updater's streams, images, form dictionary and appended page content, mostly on a
 * small PDF that EditSession opens and binds to a writer. For streams and images the updater hands
 * out a chain of encoders, the test writes bytes to its head, and finishStream turns the chain
 * into a stream whose dictionary and bytes are read back. The test deletes such a stream itself
 * unless it becomes the value of a writer object. One test goes on to save the file and lets other
 * programs decode and draw the images.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/EnginePaths.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"
#include "writer/encoders/CEncoder.h"
#include "writer/update/tests/UpdateTestSupport.h"

namespace {

// The text is copied before release, since the name belongs to the object. A missing entry or one
// of another type gives an empty string, so the comparison fails with a readable message.
std::string nameOf(PdfDict* dict, const char* key) {
  PdfObject v;
  dict->lookup(key, &v);
  std::string s = v.isName() ? v.getName() : "";
  v.release();
  return s;
}

int intOf(PdfDict* dict, const char* key) {
  PdfObject v;
  dict->lookup(key, &v);
  // The fallback is a number that no test expects, so a missing entry cannot pass for a real
  // value.
  int n = v.isInt() ? v.getInt() : -99999;
  v.release();
  return n;
}

}  // namespace

// Handles count up from 1000. Taking one empties its place without renumbering the rest, so 1001
// still works after 1000 is gone, and a handle that was never given out yields null. The pointers
// are only stored and handed back, which is why plain ints will do here.
TEST(XPDUpdater, ParkedItemsAreTakenOnceByTheirHandles) {
  XPDUpdater updater(nullptr);
  int a = 1, b = 2;
  EXPECT_EQ(updater.registerEncoder(&a), 1000);
  EXPECT_EQ(updater.registerEncoder(&b), 1001);
  EXPECT_EQ(updater.takeEncoder(1000), &a);
  EXPECT_EQ(updater.takeEncoder(1000), nullptr);
  EXPECT_EQ(updater.takeEncoder(1001), &b);
  EXPECT_EQ(updater.takeEncoder(999), nullptr);
}

TEST(XPDUpdater, FinishedStreamsReadBackWhatWasWritten) {
  TestTempDir dir;
  EditSession s(dir.write("p.pdf", pageWithContent("")));
  std::string data;
  // The 5000 lines come to 48890 bytes, and they are alike enough for Flate to bring them well
  // under a quarter of that.
  for (int i = 0; i < 5000; ++i) data += "line " + std::to_string(i) + "\n";
  for (int flate : {0, 1}) {
    SCOPED_TRACE(flate);
    CEncoder* chain = s.updater->beginFlateStream(nullptr, flate);
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(chain->write(data.data(), (int)data.size()), (int)data.size());
    CEncoder* sink = chain;
    while (sink->next) sink = sink->next;
    Stream* stream = s.updater->finishStream(chain);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(decoded(stream), data);
    Stream* raw = stream->getBaseStream();
    // Without Flate the finished stream is its own base. With it, a decoding stream lies over the
    // raw one, so decoded() returns the text while the raw length is the compressed size.
    EXPECT_EQ(raw == stream, flate == 0);
    // Length counts the bytes that reached the block cache.
    EXPECT_EQ(intOf(stream->getDictionary(), "Length"), raw->getLength());
    if (flate) {
      EXPECT_LT(raw->getLength(), (int)data.size() / 4);
    }
    delete stream;
  }
  EXPECT_EQ(s.updater->finishStream(nullptr), nullptr);
}

// One-bit images are coded as CCITT whatever the JPEG flag says. The flag counts for 24 bits and
// for 8 bits without a palette; an 8-bit image with a palette stays with Flate, because its
// samples are indexes and not colours.
TEST(XPDUpdater, ImageDictionariesFollowDepthPaletteAndJpeg) {
  TestTempDir dir;
  EditSession s(dir.write("p.pdf", pageWithContent("")));
  unsigned char palette[768];
  for (int i = 0; i < 768; ++i) palette[i] = (unsigned char)i;
  struct Case {
    int bits, paletteCount, jpeg;
    const char* space;  // a name, or "Indexed N" for an indexed space with N + 1 entries
    const char* filter;
  } cases[] = {
      {8, 256, 1, "Indexed 255", "FlateDecode"}, {8, 0, 1, "DeviceGray", "DCTDecode"},
      {8, 0, 0, "DeviceGray", "FlateDecode"},    {4, 16, 0, "Indexed 15", "FlateDecode"},
      {1, 0, 1, "DeviceGray", "CCITTFaxDecode"}, {1, 2, 0, "Indexed 1", "CCITTFaxDecode"},
      {24, 0, 1, "DeviceRGB", "DCTDecode"},      {24, 0, 0, "DeviceRGB", "FlateDecode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " " + c.space);
    CEncoder* chain = s.updater->addImage(7, 3, c.bits, c.jpeg, palette, c.paletteCount, 0);
    ASSERT_NE(chain, nullptr);
    // Rows are padded to whole bytes: for 7 pixels, 1 bit gives (7 + 7) / 8 = 1 byte, 4 bits give
    // 35 / 8 = 4, 8 bits give 63 / 8 = 7, and 24 bits give 21.
    int rowBytes = c.bits == 24 ? 21 : (7 * c.bits + 7) / 8;
    // Zero bytes serve for the JPEG cases too, since for those only the dictionary is checked and
    // nothing decodes the data.
    std::string rows((size_t)rowBytes * 3, '\0');
    ASSERT_EQ(chain->write(rows.data(), (int)rows.size()), (int)rows.size());
    Stream* stream = s.updater->finishStream(chain);
    ASSERT_NE(stream, nullptr);
    PdfDict* dict = stream->getDictionary();
    EXPECT_EQ(nameOf(dict, "Type"), "XObject");
    EXPECT_EQ(nameOf(dict, "Subtype"), "Image");
    EXPECT_EQ(intOf(dict, "Width"), 7);
    EXPECT_EQ(intOf(dict, "Height"), 3);
    // The 24 bits are per pixel, whereas the dictionary counts per component: three components of
    // 8.
    EXPECT_EQ(intOf(dict, "BitsPerComponent"), c.bits == 24 ? 8 : c.bits);
    EXPECT_EQ(nameOf(dict, "Filter"), c.filter);
    PdfObject space;
    dict->lookup("ColorSpace", &space);
    // An indexed space is an array of its kind, base space, highest index and colour table. The
    // highest index is one less than the number of entries, so 16 entries give 15 and a table of 3
    // * 16 = 48 bytes.
    if (space.isArray()) {
      PdfArray* a = space.getArray();
      PdfObject kind, base, high, lookup;
      a->get(0, &kind);
      a->get(1, &base);
      a->get(2, &high);
      a->get(3, &lookup);
      EXPECT_EQ(std::string(kind.getName()) + " " + std::to_string(high.getInt()), c.space);
      EXPECT_TRUE(base.isName("DeviceRGB"));
      ASSERT_TRUE(lookup.isString());
      EXPECT_EQ(lookup.getString()->length, 3 * (high.getInt() + 1));
      EXPECT_EQ(memcmp(lookup.getString()->data, palette, (size_t)lookup.getString()->length), 0);
      kind.release(), base.release(), high.release(), lookup.release();
    } else {
      EXPECT_TRUE(space.isName(c.space));
    }
    space.release();
    // A K of -1 selects Group 4 coding, and Columns has to be given because the filter otherwise
    // assumes 1728. Each decoded row is one byte: seven white pixels as 1 bits and a zero padding
    // bit, 0xFE.
    if (c.bits == 1) {
      PdfObject params, decode;
      dict->lookup("DecodeParms", &params);
      ASSERT_TRUE(params.isDict());
      EXPECT_EQ(intOf(params.getDict(), "K"), -1);
      EXPECT_EQ(intOf(params.getDict(), "Columns"), 7);
      dict->lookup("Decode", &decode);
      ASSERT_TRUE(decode.isArray());
      params.release(), decode.release();
      // The coded rows decode to white as 1 bits (the encoder takes 1 as black), which Decode
      // [1 0] turns back into the samples written: all white.
      EXPECT_EQ(decoded(stream), std::string(3, '\xFE'));
    }
    PdfObject mask;
    // The mask number passed to addImage was 0, which means no soft mask, so the entry must be
    // absent.
    EXPECT_TRUE(dict->lookup("SMask", &mask)->isNull());
    delete stream;
  }
}

TEST(XPDUpdater, ACopiedJpegLargerThanItsMemoryReadsBackUnchanged) {
  // 6 MB spill past the stream's single block of memory; the pieces straddle its blocks and one
  // of them is a single byte, so whole blocks, partial blocks and blocks completed later (read
  // back from the file) all occur.
  TestTempDir dir;
  EditSession s(dir.write("p.pdf", pageWithContent("")));
  std::string data(6 * 1048576 + 12345, '\0');
  // A fixed seed makes the bytes the same in every run, and the unsigned arithmetic may wrap
  // freely. Data without a pattern lets a block that is lost or put in the wrong place show up in
  // the comparison.
  unsigned int x = 12345;
  for (char& c : data) c = (char)((x = x * 1103515245u + 12345u) >> 16);
  CEncoder* chain = s.updater->addImage(2000, 1000, 24, 1, nullptr, 0, 0);
  ASSERT_NE(chain, nullptr);
  const size_t pieces[] = {1048576, 1, 300000, 2 * 1048576 + 7, 4096};
  size_t at = 0;
  for (size_t i = 0; at < data.size(); ++i) {
    // The five listed pieces come to 3449832 of the 6303801 bytes. The rest goes out in pieces of
    // 1 MB, the last cut to the 756817 bytes that remain.
    const size_t n = std::min(data.size() - at, i < 5 ? pieces[i] : (size_t)1048576);
    ASSERT_EQ(chain->write(data.data() + at, (int)n), (int)n) << at;
    at += n;
  }
  Stream* stream = s.updater->finishStream(chain);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(nameOf(stream->getDictionary(), "Filter"), "DCTDecode");
  EXPECT_EQ(intOf(stream->getDictionary(), "Length"), (int)data.size());
  // The base stream is read because the bytes are noise and not a real JPEG, so the decoder above
  // it could not return them.
  Stream* raw = stream->getBaseStream();
  raw->reset();
  std::string back;
  std::vector<char> piece(65536);
  for (int got; (got = raw->readBlock(piece.data(), (int)piece.size())) > 0;) back.append(piece.data(), got);
  EXPECT_EQ(back.size(), data.size());
  // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of binary data.
  EXPECT_TRUE(back == data);
  delete stream;
}

// The cases cover sides of zero or less, palettes with more entries than the depth can index (3
// for 1 bit, 17 for 4, 257 for 8), and sizes beyond an int: 0x7FFFFFFF pixels of 3 bytes in a row,
// or 0x40000000 * 4 = 2^32 bytes in all. Each must give null instead of a chain.
TEST(XPDUpdater, ImpossibleImagesAreRefused) {
  TestTempDir dir;
  EditSession s(dir.write("p.pdf", pageWithContent("")));
  // Room for 300 entries keeps even the palette of 257 inside the array.
  unsigned char palette[3 * 300] = {0};
  struct Case {
    int width, height, bits, paletteCount;
  } cases[] = {
      {0, 5, 8, 0}, {5, 0, 24, 0}, {-3, 5, 8, 0},          {5, 5, 8, 257},
      {5, 5, 1, 3}, {5, 5, 4, 17}, {0x7FFFFFFF, 1, 24, 0}, {0x40000000, 4, 8, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s.updater->addImage(c.width, c.height, c.bits, 0, palette, c.paletteCount, 0), nullptr)
        << c.width << " x " << c.height << " bits " << c.bits << " palette " << c.paletteCount;
  }
  // An updater with no writer attached refuses even an image of a valid size.
  XPDUpdater unbound(nullptr);
  EXPECT_EQ(unbound.addImage(5, 5, 8, 0, nullptr, 0, 0), nullptr);
}

TEST(XPDUpdater, ImageInfoGivesBitsPerPixel) {
  TestTempDir dir;
  std::string rgb = streamObject(
      "/Type /XObject /Subtype /Image /Width 2 /Height 3 /BitsPerComponent 8 /ColorSpace /DeviceRGB",
      std::string(18, 'x'));
  std::string grey =
      streamObject("/Subtype /Image /Width 4 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "abcd");
  std::string indexed = streamObject(
      "/Subtype /Image /Width 8 /Height 1 /BitsPerComponent 1 /ColorSpace [/Indexed /DeviceRGB 1 "
      "<000000FFFFFF>]",
      "a");
  EditSession s(dir.write("p.pdf", pageWithContent("", {rgb, grey, indexed, "<< /Subtype /Image >>"})));
  // RGB at 8 bits per component reports 24 and the indexed image its 1 bit, while grey reports 0
  // and still counts as an image. Object 8 is a plain dictionary, 4 is a stream that is not an
  // image, and 99 does not exist; these answer 0, and for them the outputs are not looked at.
  struct Case {
    int num, width, height, bits, answer;
  } cases[] = {{5, 2, 3, 24, 1},   {6, 4, 1, 0, 1},    {7, 8, 1, 1, 1},
               {8, -1, -1, -1, 0}, {4, -1, -1, -1, 0}, {99, -1, -1, -1, 0}};
  for (const Case& c : cases) {
    int w = -1, h = -1, bits = -1;
    EXPECT_EQ(s.updater->getImageInfo(c.num, &w, &h, &bits), c.answer) << c.num;
    if (c.answer) {
      EXPECT_EQ(w, c.width) << c.num;
      EXPECT_EQ(h, c.height) << c.num;
      EXPECT_EQ(bits, c.bits) << c.num;
    }
  }
  // A caller may leave out the outputs it does not need and still learn whether the object is an
  // image.
  EXPECT_EQ(s.updater->getImageInfo(5, nullptr, nullptr, nullptr), 1);
}

// The first call creates the dictionary with an empty Fields array and enters it in the catalog;
// later calls must return the same object, or fields added through one would be missing from the
// other.
TEST(XPDUpdater, TheFormDictionaryIsMadeOnceAndLinked) {
  TestTempDir dir;
  EditSession s(dir.write("p.pdf", pageWithContent("")));
  XPDObj* form = s.updater->getAcroForm();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(s.updater->getAcroForm(), form);
  ASSERT_TRUE(form->value && form->value->isDict());
  PdfObject fields;
  form->value->getDict()->lookup("Fields", &fields);
  EXPECT_TRUE(fields.isArray() && fields.getArray()->getLength() == 0);
  fields.release();
  PdfObject catalog = s.fetch(1);
  PdfObject link;
  // lookupRaw shows the entry as it is stored. It has to be a link to the writer's own object, so
  // that later changes to the form are reached through the catalog.
  catalog.getDict()->lookupRaw("AcroForm", &link);
  EXPECT_TRUE(link.isXPDObj() && link.getXPDObj() == form);
  link.release();
  catalog.release();

  // A form that exists is the writer's object for it.
  EditSession withForm(dir.write("f.pdf", pageWithContent("", {"<< /Fields [] /NeedAppearances true >>"},
                                                          "/Contents 4 0 R", "/AcroForm 5 0 R")));
  XPDObj* existing = withForm.updater->getAcroForm();
  ASSERT_NE(existing, nullptr);
  // The number 5 is the form's number in the opened file: the existing object is taken over, not
  // replaced by a new one.
  EXPECT_EQ(existing->origNum, 5);
  EXPECT_EQ(withForm.updater->getAcroForm(), existing);
}

// The old content is enclosed between a stream that saves the graphics state and one that restores
// it, with the new content after the restore. The old streams stay as they are, and later
// additions go into that last stream, so repeated edits do not nest the wrapping.
TEST(XPDUpdater, AppendedContentIsWrappedOnceAndExtended) {
  TestTempDir dir;
  const std::string save = "q %%TAVRO_SAVE_STATE\n", restore = "Q %%TAVRO_RESTORE_STATE\n";
  std::string s1 = streamObject("1 0 0 rg"), s2 = streamObject("0 0 10 10 re f");
  struct Case {
    const char* name;
    std::string pdf;
    std::vector<int> kept;  // the old streams between A and B
  } cases[] = {
      {"one referenced stream", pageWithContent("0 g"), {4}},
      {"no contents", pageWithContent("", {}, ""), {}},
      {"an array of two unmarked streams", pageWithContent("", {s1, s2}, "/Contents [5 0 R 6 0 R]"), {5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditSession s(dir.write("p.pdf", c.pdf));
    XPDObj* b = s.append(1, "0 0 1 rg 1 1 5 5 re f");
    ASSERT_NE(b, nullptr);
    PdfRef ref;
    PdfObject page = s.page(1, &ref);
    PdfObject raw;
    // The raw lookup requires the array to stand in the page dictionary itself, even where
    // Contents was a single reference or missing before.
    page.getDict()->lookupRaw("Contents", &raw);
    ASSERT_TRUE(raw.isArray());
    PdfArray* items = raw.getArray();
    // The two extra items are the saving stream in front and the restoring one at the end; a page
    // without contents gets just those two.
    ASSERT_EQ(items->getLength(), (int)c.kept.size() + 2);
    for (size_t i = 0; i < c.kept.size(); ++i) {
      PdfObject item;
      // getRaw returns the reference without following it, which shows that the old stream is
      // still referred to by its own number and was not copied.
      items->getRaw((int)i + 1, &item);
      EXPECT_TRUE(item.isRef() && item.getRefNum() == c.kept[i]);
      item.release();
    }
    PdfObject a, last;
    items->get(0, &a);
    items->get(items->getLength() - 1, &last);
    ASSERT_TRUE(a.isStream() && last.isStream());
    EXPECT_EQ(decoded(a.getStream()), save);
    EXPECT_EQ(decoded(last.getStream()), restore + "0 0 1 rg 1 1 5 5 re f");
    a.release(), last.release(), raw.release(), page.release();

    // A second call leaves the array and extends the last stream.
    EXPECT_EQ(s.append(1, "0 1 0 rg 2 2 3 3 re f"), b);
    // The page is read again, since the second call may have stored a new dictionary and the
    // earlier copy was released.
    page = s.page(1, &ref);
    page.getDict()->lookup("Contents", &raw);
    EXPECT_EQ(raw.getArray()->getLength(), (int)c.kept.size() + 2);
    raw.getArray()->get(raw.getArray()->getLength() - 1, &last);
    // A newline separates the two pieces. Without it the f that ends the first and the 0 that
    // begins the second would run together into one token.
    EXPECT_EQ(decoded(last.getStream()), restore + "0 0 1 rg 1 1 5 5 re f\n0 1 0 rg 2 2 3 3 re f");
    last.release(), raw.release(), page.release();
  }
}

namespace {

// A page of 200 x 200 with an image of each kind placed in its own box, saved incrementally;
// the images' object numbers in the saved file.
struct PlacedImages {
  std::string path;
  std::vector<int> numbers;
  std::vector<std::string> expected;  // what mutool decodes from each image object
};

// The samples of an 8-bit PPM of the given size: they end the file, after a header that may
// hold comments.
std::string readPnmSamples(const std::string& path, size_t size) {
  std::string data = readWholeFile(path);
  // A file that is too short gives an empty string, so the caller's comparison fails instead of
  // substr being given a start past the end.
  return data.size() < size ? "" : data.substr(data.size() - size);
}

}  // namespace

TEST(XPDUpdater, AddedImagesDrawInTheirBoxesAndDecodeToTheirSamples) {
  if (!haveTool("mutool")) GTEST_SKIP() << "mutool is missing";
  TestTempDir dir;
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << >> >>");
  std::string path = dir.write("book.pdf", f.finishClassic("/Root 1 0 R"));
  const int w = 12, h = 8;
  unsigned char palette[768];
  for (int i = 0; i < 768; ++i) palette[i] = (unsigned char)(i * 7);
  // The byte at column x of row y is (37x + 11y) % modulo, for example 48 at (1, 1) with modulo
  // 256. Neighbouring rows and columns differ, so a shifted or swapped row changes the result.
  auto pattern = [&](int rowBytes, int modulo) {
    std::string s;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < rowBytes; ++x) s += (char)((x * 37 + y * 11) % modulo);
    return s;
  };
  std::string jpegFile;
  // The JPEG case needs cjpeg to make the file and djpeg to tell what it decodes to; without both
  // it is left out and the other images are still tested.
  bool haveJpeg = haveTool("cjpeg") && haveTool("djpeg");
  if (haveJpeg) {
    std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n" + pattern(w * 3, 256);
    std::string in = dir.write("in.ppm", ppm);
    jpegFile = dir.path("in.jpg");
    haveJpeg = runCommandStatus("cjpeg -quality 90 " + shellQuote(in) + " > " + shellQuote(jpegFile)) == 0;
  }
  struct Case {
    const char* name;
    int bits, paletteCount, jpeg;
    std::string samples;
    bool mask;
  };
  std::vector<Case> cases = {
      {"1-bit", 1, 0, 0, pattern(2, 256), false},
      {"4-bit with a palette", 4, 16, 0, pattern(6, 256), false},
      {"8-bit with a palette", 8, 256, 0, pattern(w, 256), false},
      {"8-bit grey", 8, 0, 0, pattern(w, 256), false},
      {"24-bit RGB", 24, 0, 0, pattern(w * 3, 256), false},
      {"RGB with a soft mask", 24, 0, 0, pattern(w * 3, 251), true},
  };
  if (haveJpeg) cases.push_back({"JPEG bytes", 24, 0, 1, readWholeFile(jpegFile), false});

  // The two lists run in step with each other but not with cases: the soft mask adds an entry of
  // its own just before the image that uses it.
  std::vector<XPDObj*> objects;
  std::vector<std::string> expected;
  std::string content;
  {
    EditSession s(path);
    PdfRef ref;
    PdfObject page = s.page(1, &ref);
    PdfObject xobjects;
    xobjects.makeDict(s.table());
    for (size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      int maskNum = 0;
      // A soft mask is an image object itself, so it has to be made first for its number to be
      // passed on to the image.
      if (c.mask) {
        CEncoder* chain = s.updater->addImage(w, h, 8, 0, nullptr, 0, 0);
        std::string alpha = pattern(w, 256);
        ASSERT_EQ(chain->write(alpha.data(), (int)alpha.size()), (int)alpha.size());
        XPDObj* maskObj = s.writer->newObject();
        PdfObject v;
        maskObj->setValue(v.makeStream(s.updater->finishStream(chain)));
        maskNum = maskObj->origNum;
        objects.push_back(maskObj);
        expected.push_back(alpha);
      }
      CEncoder* chain = s.updater->addImage(w, h, c.bits, c.jpeg, palette, c.paletteCount, maskNum);
      ASSERT_NE(chain, nullptr) << c.name;
      ASSERT_EQ(chain->write(c.samples.data(), (int)c.samples.size()), (int)c.samples.size()) << c.name;
      Stream* stream = s.updater->finishStream(chain);
      ASSERT_NE(stream, nullptr) << c.name;
      XPDObj* o = s.writer->newObject();
      PdfObject v, link;
      // From here the writer's object holds the stream, so the test does not delete it.
      o->setValue(v.makeStream(stream));
      objects.push_back(o);
      std::string want = c.samples;
      // Rows of 12 pixels take two bytes, so odd positions hold the last four pixels and four bits
      // of padding. In the first row the second sample is 37 = 0x25; inverted it is 0xDA, and with
      // the padding set 0xDF.
      if (c.bits == 1) {
        // The coded rows decode with white as 1 (Decode [1 0] turns them back); the four
        // bits after each row's twelve are white too.
        for (size_t k = 0; k < want.size(); ++k) want[k] = (char)(~want[k] | (k % 2 ? 0x0F : 0));
      }
      // An empty expectation marks the JPEG for the loop after the save, which fills it in from
      // djpeg.
      if (c.jpeg) want.clear();  // djpeg's decoding, below
      expected.push_back(want);
      std::string name = "Im" + std::to_string(i);
      xobjects.getDict()->set(name.c_str(), link.makeXPDObj(o));
      // Each image is drawn 24 wide and 16 high on a grid of four columns with a step of 45, so
      // the boxes never touch. Image 5, for example, has its lower left corner at (55, 55).
      content += "q " + std::to_string(w * 2) + " 0 0 " + std::to_string(h * 2) + " " +
                 std::to_string(10 + (int)(i % 4) * 45) + " " + std::to_string(10 + (int)(i / 4) * 45) +
                 " cm /" + name + " Do Q\n";
    }
    PdfObject resources;
    resources.makeDict(s.table());
    resources.getDict()->set("XObject", &xobjects);
    page.getDict()->set("Resources", &resources);
    ASSERT_NE(s.updater->appendPageContent(1, page.getDict(), new ByteString(content.c_str())), nullptr);
    // appendPageContent changes only the dictionary it is given; storing that as the page object's
    // value brings both the content and the new Resources into the save.
    s.writer->getObject(ref.num, ref.gen)->setValue(&page);
    ASSERT_EQ(s.updater->saveUpdateInfo(nullptr, 1), 1);
    std::vector<int> numbers;
    // The numbers are collected after the save, so that they are the ones mutool will find in the
    // saved file.
    for (XPDObj* o : objects) numbers.push_back(o->num);
    for (size_t i = 0; i < numbers.size(); ++i) {
      std::string raw = dir.path("image.bin");
      ASSERT_EQ(runCommandStatus("mutool show -b " + shellQuote(path) + " " + std::to_string(numbers[i]) +
                                 " > " + shellQuote(raw)),
                0);
      std::string got = readWholeFile(raw);
      if (expected[i].empty() && haveJpeg) {
        std::string decodedPpm = dir.path("djpeg.ppm");
        runCommandStatus("djpeg " + shellQuote(jpegFile) + " > " + shellQuote(decodedPpm));
        // Only the samples at the end of the PPM are compared, 12 * 8 * 3 = 288 bytes, because
        // mutool shows the decoded stream without any header.
        expected[i] = readPnmSamples(decodedPpm, (size_t)w * h * 3);
      }
      EXPECT_EQ(got, expected[i]) << "image object " << numbers[i];
    }
  }
  std::string report;
  if (haveTool("qpdf")) {
    EXPECT_EQ(runCommandStatus("qpdf --check " + shellQuote(path) + " 2>&1", &report), 0) << report;
  }
  // Drawn by the peers, every image is inside its box and nothing outside the boxes.
  std::vector<std::string> drawers = {"mutool draw -q -r 72 -o %OUT% %IN% 1"};
  if (haveTool("gs"))
    drawers.push_back("gs -q -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r72 -sOutputFile=%OUT% %IN%");
  // The command is a copy, so filling in the two placeholders leaves the list as it was.
  for (std::string command : drawers) {
    std::string ppm = dir.path("page.ppm");
    command.replace(command.find("%OUT%"), 5, shellQuote(ppm));
    command.replace(command.find("%IN%"), 4, shellQuote(path));
    ASSERT_EQ(runCommandStatus(command + " 2>&1", &report), 0) << report;
    std::string pixels = readPnmSamples(ppm, 200u * 200u * 3u);
    ASSERT_EQ(pixels.size(), 200u * 200u * 3u) << command;
    for (size_t i = 0; i < cases.size(); ++i) {
      int x0 = 10 + (int)(i % 4) * 45, y0 = 10 + (int)(i / 4) * 45;
      int inked = 0;
      for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
          // Rows count from the top of the image and boxes from the bottom of the page, hence 199
          // - y. One pixel of slack around the box allows for edges that a renderer rounds
          // outwards.
          bool inside = x >= x0 - 1 && x <= x0 + 2 * w && (199 - y) >= y0 - 1 && (199 - y) <= y0 + 2 * h;
          bool white = pixels.compare(((size_t)y * 200 + x) * 3, 3, "\xff\xff\xff") == 0;
          if (inside && !white) ++inked;
        }
      }
      EXPECT_GT(inked, 0) << command << ": " << cases[i].name;
    }
    // Pixels outside every box stay white.
    int stray = 0;
    // The margins must be the same as in the loop above, or edge pixels accepted there would be
    // counted as stray here.
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 200; ++x) {
        bool inBox = false;
        for (size_t i = 0; i < cases.size(); ++i) {
          int x0 = 10 + (int)(i % 4) * 45, y0 = 10 + (int)(i / 4) * 45;
          inBox = inBox || (x >= x0 - 1 && x <= x0 + 2 * w && (199 - y) >= y0 - 1 && (199 - y) <= y0 + 2 * h);
        }
        if (!inBox && pixels.compare(((size_t)y * 200 + x) * 3, 3, "\xff\xff\xff") != 0) ++stray;
      }
    }
    EXPECT_EQ(stray, 0) << command;
  }
}

TEST(XPDUpdater, StreamsSpillToTheSystemsFolderWithoutATemporaryFolder) {
  TestTempDir dir;
  std::string path = dir.write("p.pdf", pageWithContent(""));
  // The setting is global to the process, so the whole array is kept and copied back once the
  // block below has closed everything that used it.
  char saved[sizeof tempDirPath];
  memcpy(saved, tempDirPath, sizeof saved);
  tempDirPath[0] = 0;
  {
    // EditSession is not used here because it gives the updater a prefix in the test folder, and
    // this test needs one without. The lock is created first, as it is there, before any document
    // exists.
    createRefCountLock();
    std::unique_ptr<PdfDocument> doc(new PdfDocument(new ByteString(path.c_str()), nullptr));
    XTavroIncrementalWriter writer(100);
    ASSERT_EQ(writer.open(doc.get()), 0);
    XPDUpdater updater(nullptr);
    updater.attachWriter(&writer, 0);
    // The prefix is a new string that the caller must delete, and without a folder it is empty,
    // not null.
    std::unique_ptr<ByteString> prefix(updater.getTempPrefix());
    EXPECT_EQ(prefix->length, 0);
    // Three times the stream's memory: the rest goes to a temporary file.
    CachedBlockStream* s = updater.createTempStream(nullptr, 1);
    std::string block(65536, 'k');
    for (int i = 0; i < 48; ++i) {
      // The first byte of each block is its index, so a block read from the wrong place gives
      // itself away.
      block[0] = (char)i;
      ASSERT_EQ(s->write(block.data(), (int)block.size()), (int)block.size());
    }
    EXPECT_EQ(s->getErrorCode(), 0);
    // Offset 47 * 65536 is the start of the last block, far beyond what the stream keeps of its
    // beginning in memory.
    s->seek(47 * 65536);
    char first = 0;
    EXPECT_EQ(s->read(&first, 1), 1);
    EXPECT_EQ(first, 47);
    // The stream goes first, then the updater lets go of the writer, and last the writer of the
    // document, which belongs to doc here.
    delete s;
    updater.detach();
    writer.detachDocument();
  }
  memcpy(tempDirPath, saved, sizeof saved);
}
