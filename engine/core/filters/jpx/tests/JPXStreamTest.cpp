// The JPEG 2000 filter: images encoded here with OpenJPEG's encoder and by opj_compress decode
// to their source samples, the image-information query reads the JP2 boxes and the codestream
// header as opj_dump does, and oversized or unusable data reads as empty.
#include <gtest/gtest.h>

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/filters/jpx/JPXStream.h"
#include "engine/core/filters/jpx/JpxDecoder.h"
#include "engine/core/stream/EmbedStream.h"
#include "tests/support/StreamTestUtil.h"

namespace {

// One component to encode. dx and dy are its steps on the reference grid, so 2 and 2 store a
// quarter of the samples; prec is its bit depth.
struct Component {
  int dx = 1;
  int dy = 1;
  int prec = 8;
  bool sgnd = false;
  bool alpha = false;  // an opacity channel (the JP2 encoder writes a 'cdef' box for it)
};

// A repeatable pattern that differs between components, so swapped channels or shifted rows show
// up. x and y count the component's own samples, not grid positions. Component 0 at (1, 0) with 8
// bits gives 7 + 11 = 18, or 18 - 128 = -110 when signed.
int sampleAt(int c, int x, int y, const Component& comp) {
  int range = 1 << comp.prec;
  int v = (x * (7 + 3 * c) + y * (5 + c) + ((x ^ y) & 7) * 11) % range;
  return comp.sgnd ? v - range / 2 : v;
}

// A growing memory file that OpenJPEG writes through, seeking back to fill in box lengths.
struct Output {
  std::vector<unsigned char> data;
  size_t pos = 0;
};

OPJ_SIZE_T writeOut(void* buffer, OPJ_SIZE_T n, void* user) {
  Output* out = (Output*)user;
  // Grows the buffer only when the write passes its end; after a seek back, the bytes already
  // there are overwritten in place.
  if (out->pos + n > out->data.size()) out->data.resize(out->pos + n);
  memcpy(out->data.data() + out->pos, buffer, n);
  out->pos += n;
  return n;
}
OPJ_OFF_T skipOut(OPJ_OFF_T n, void* user) {
  Output* out = (Output*)user;
  out->pos += (size_t)n;
  // A skip past the end fills the gap with zeros, so pos never lies beyond the data.
  if (out->pos > out->data.size()) out->data.resize(out->pos);
  return n;
}
OPJ_BOOL seekOut(OPJ_OFF_T n, void* user) {
  Output* out = (Output*)user;
  out->pos = (size_t)n;
  if (out->pos > out->data.size()) out->data.resize(out->pos);
  return OPJ_TRUE;
}

// Lossless JPEG 2000 of the test pattern on a width x height reference grid.
Bytes encodeJpx(int width, int height, const std::vector<Component>& comps, bool jp2) {
  // Returns an empty buffer when the encoder fails, which callers check before comparing samples.
  opj_cparameters_t params;
  opj_set_default_encoder_parameters(&params);
  // A single quality layer with rate 0 asks for no loss, which is what lets the tests compare
  // bytes exactly.
  params.tcp_numlayers = 1;
  params.tcp_rates[0] = 0;
  params.cp_disto_alloc = 1;
  // Two resolutions mean one wavelet split, which even the 2 x 2 image used below can take.
  params.numresolution = 2;
  std::vector<opj_image_cmptparm_t> parms(comps.size());
  for (size_t c = 0; c < comps.size(); ++c) {
    memset(&parms[c], 0, sizeof parms[c]);
    parms[c].dx = comps[c].dx;
    parms[c].dy = comps[c].dy;
    // Rounds up so that a partly covered last column or row still gets a sample: width 33 with dx
    // 2 gives 17.
    parms[c].w = (width + comps[c].dx - 1) / comps[c].dx;
    parms[c].h = (height + comps[c].dy - 1) / comps[c].dy;
    parms[c].prec = comps[c].prec;
    parms[c].sgnd = comps[c].sgnd;
  }
  // In a JP2 file this becomes the colour box that queryImageInfo reads, so three colours plus
  // opacity still count as RGB.
  opj_image_t* image = opj_image_create((OPJ_UINT32)comps.size(), parms.data(),
                                        comps.size() >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
  for (size_t c = 0; c < comps.size(); ++c) image->comps[c].alpha = comps[c].alpha ? 1 : 0;
  // The grid starts at 0, which lets expectedSamples find a subsampled value by plain division.
  image->x0 = image->y0 = 0;
  image->x1 = width;
  image->y1 = height;
  for (size_t c = 0; c < comps.size(); ++c)
    for (unsigned y = 0; y < parms[c].h; ++y)
      for (unsigned x = 0; x < parms[c].w; ++x)
        image->comps[c].data[y * parms[c].w + x] = sampleAt((int)c, (int)x, (int)y, comps[c]);
  opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  Output out;
  opj_stream_t* stream = opj_stream_create(1 << 16, OPJ_FALSE);
  opj_stream_set_user_data(stream, &out, nullptr);
  opj_stream_set_write_function(stream, writeOut);
  opj_stream_set_skip_function(stream, skipOut);
  opj_stream_set_seek_function(stream, seekOut);
  // The steps must run in this order, and && stops at the first failure. The cleanup below runs
  // either way.
  bool ok = opj_setup_encoder(codec, &params, image) && opj_start_compress(codec, image, stream) &&
            opj_encode(codec, stream) && opj_end_compress(codec, stream);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  return ok ? out.data : Bytes();
}

// What the filter should deliver: 8-bit samples on component 0's grid, interleaved; only the
// components listed in only, when it is given.
Bytes expectedSamples(int width, int height, const std::vector<Component>& comps,
                      const std::vector<size_t>& only = {}) {
  Bytes out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (size_t c = 0; c < comps.size(); ++c) {
        // The order of the components stays that of the file, whatever the order in only.
        if (!only.empty() && std::find(only.begin(), only.end(), c) == only.end()) continue;
        const Component& k = comps[c];
        // A subsampled component repeats its sample over the block it covers: with dx 3, columns
        // 0, 1 and 2 all read sample 0. The signed offset undoes the shift made in sampleAt.
        int v = sampleAt((int)c, x / k.dx, y / k.dy, k) + (k.sgnd ? 1 << (k.prec - 1) : 0);
        // Same scaling as the decoder: 16-bit values keep their high byte, and a 4-bit 9 becomes
        // 144. No clamping is needed since the pattern stays in range.
        out.push_back((unsigned char)(k.prec > 8 ? v >> (k.prec - 8) : v << (8 - k.prec)));
      }
  return out;
}

// Uses a new stream each time, so no earlier decoded image can be reused. Data that is refused
// comes back as an empty buffer.
Bytes decodeJpx(const Bytes& data, int chunk = 4096) {
  JPXStream stream(makeMemStream(data));
  return readAll(&stream, chunk);
}

// Each case is encoded both as a bare codestream and as a JP2 file, so both ways into the decoder
// must give the same samples. The cases cover depth scaling, the signed offset, interleaving and
// the mapping of smaller components onto component 0's grid.
TEST(JPXStream, DecodesToTheSourceSamples) {
  struct Case {
    const char* label;
    int width, height;
    std::vector<Component> comps;
  };
  Component c8, c16, c4, s8, half, wide;
  c16.prec = 16;
  c4.prec = 4;
  s8.sgnd = true;
  // For the 33 x 17 image this leaves planes of 17 x 9 samples, with the last column and row
  // covering only part of a block.
  half.dx = half.dy = 2;
  wide.dx = 3;
  wide.dy = 1;
  const Case cases[] = {
      {"grey 8", 37, 23, {c8}},
      {"grey 16 (the high byte)", 37, 23, {c16}},
      {"grey 4 (times 16)", 20, 9, {c4}},
      {"signed 8", 16, 16, {s8}},
      {"rgb 8", 33, 17, {c8, c8, c8}},
      {"rgb 16", 19, 21, {c16, c16, c16}},
      {"subsampled chroma 2x2", 33, 17, {c8, half, half}},
      {"subsampled 3x1 and 2x2", 31, 15, {c8, wide, half}},
  };
  for (const Case& c : cases) {
    for (bool jp2 : {false, true}) {
      Bytes data = encodeJpx(c.width, c.height, c.comps, jp2);
      // Tells a failed encoder apart from a wrong decode.
      ASSERT_FALSE(data.empty()) << c.label;
      Bytes expected = expectedSamples(c.width, c.height, c.comps);
      EXPECT_EQ(decodeJpx(data), expected) << c.label << (jp2 ? " jp2" : " j2k");
    }
  }
}

TEST(JPXStream, SamplesInterleaveByPixelAndPeekAgrees) {
  std::vector<Component> rgb(3);
  Bytes data = encodeJpx(2, 2, rgb, true);
  JPXStream stream(makeMemStream(data));
  // Needed before the first read: decoding happens in reset, and until then the stream has no
  // samples to give.
  stream.reset();
  Bytes expected = expectedSamples(2, 2, rgb);  // R, G, B of (0,0), then (1,0), (0,1), (1,1)
  // 2 x 2 pixels of 3 components make 12 samples. Peeking first shows that it does not advance the
  // position.
  for (int i = 0; i < 12; ++i) {
    ASSERT_EQ(stream.peekChar(), expected[i]) << i;
    ASSERT_EQ(stream.readChar(), expected[i]) << i;
  }
  EXPECT_EQ(stream.peekChar(), -1);
  EXPECT_EQ(stream.readChar(), -1);
  // A reset reads the same image again; a clone decodes on its own.
  EXPECT_EQ(readAll(&stream, 5), expected);
  // The clone gets a copy of the data source, not the decoded image, and belongs to the caller.
  Stream* clone = stream.clone();
  EXPECT_EQ(readAll(clone, 0), expected);
  delete clone;
  // Closing frees the decoded image, so the read that follows has to decode the data a second
  // time.
  stream.close();
  EXPECT_EQ(readAll(&stream), expected);
}

// An opacity channel is no colour: the colour samples leave it out, and the opacity view hands
// it out alone, one sample a pixel (clones keep the view). Without one the view is opaque.
TEST(JPXStream, AnOpacityChannelIsLeftOutOfTheColoursAndHandedOutAlone) {
  struct Case {
    const char* label;
    std::vector<Component> comps;
    size_t opacity;  // index of the opacity channel; comps.size() for none
    StreamColorMode mode;
  };
  Component c8, a8, c16, a16;
  // The 16-bit opacity case checks that the opacity samples are scaled like the colours.
  a8.alpha = a16.alpha = true;
  c16.prec = a16.prec = 16;
  const Case cases[] = {
      {"rgb and opacity", {c8, c8, c8, a8}, 3, streamColorModeRGB},
      {"grey 16 and opacity 16", {c16, a16}, 1, streamColorModeGray},
      {"rgb without opacity", {c8, c8, c8}, 3, streamColorModeRGB},
  };
  const int width = 23, height = 11;
  for (const Case& c : cases) {
    Bytes data = encodeJpx(width, height, c.comps, true);
    ASSERT_FALSE(data.empty()) << c.label;
    std::vector<size_t> colours;
    // For the case without opacity, the index equals the component count, so no component is left
    // out.
    for (size_t i = 0; i < c.comps.size(); ++i)
      if (i != c.opacity) colours.push_back(i);
    EXPECT_EQ(decodeJpx(data), expectedSamples(width, height, c.comps, colours)) << c.label;

    JPXStream stream(makeMemStream(data));
    int bits = 0;
    StreamColorMode mode = streamColorModeNone;
    // Asked before any decoding: the opacity type comes from the file's boxes, not from the
    // decoded image.
    stream.queryImageInfo(&bits, &mode);
    EXPECT_EQ(mode, c.mode) << c.label;
    EXPECT_EQ(stream.getOpacityType(), c.opacity < c.comps.size() ? 1 : 0) << c.label;
    EXPECT_EQ(readAll(&stream), expectedSamples(width, height, c.comps, colours)) << c.label;
    // The colours were decoded just above, so this also checks that the kept image is dropped and
    // the next reset decodes the other view.
    stream.selectOpacity();
    // Without an opacity channel, the view is still one sample a pixel, each 255.
    Bytes opacity = c.opacity < c.comps.size() ? expectedSamples(width, height, c.comps, {c.opacity})
                                               : Bytes((size_t)width * height, 255);
    EXPECT_EQ(readAll(&stream), opacity) << c.label;
    Stream* clone = stream.clone();
    EXPECT_EQ(readAll(clone), opacity) << c.label << " (clone)";
    delete clone;

    // opj_decompress writes every channel as a plane of its own (.rawl: 16 bits little-endian):
    // the colours and the opacity agree with its planes' high bytes.
    if (!haveTool("opj_decompress")) continue;
    // The case's index in the array keeps the file names apart.
    std::string in = tempFile("opacity" + std::to_string(&c - cases) + ".jp2");
    std::string out = tempFile("opacity" + std::to_string(&c - cases) + ".rawl");
    writeFileBytes(in, data);
    ASSERT_TRUE(runCommand("opj_decompress -i '" + in + "' -o '" + out + "' >/dev/null 2>&1")) << c.label;
    Bytes planes = readFileBytes(out);
    // step is the size of a sample in bytes in the raw file. The planes follow one another, so
    // sample i of component k starts at (k * area + i) * step, and adding step - 1 reaches its
    // high byte. With area 253 and step 2, the first opacity sample of component 1 has its high
    // byte at 507.
    size_t step = c.comps[0].prec > 8 ? 2 : 1, area = (size_t)width * height;
    ASSERT_EQ(planes.size(), area * c.comps.size() * step) << c.label;
    Bytes peerColours, peerOpacity;
    for (size_t i = 0; i < area; ++i) {
      for (size_t k : colours) peerColours.push_back(planes[(k * area + i) * step + step - 1]);
      if (c.opacity < c.comps.size()) peerOpacity.push_back(planes[(c.opacity * area + i) * step + step - 1]);
    }
    EXPECT_EQ(decodeJpx(data), peerColours) << c.label;
    if (c.opacity < c.comps.size()) {
      EXPECT_EQ(opacity, peerOpacity) << c.label;
    }
  }
}

TEST(JPXStream, UnusableDataReadsAsEmpty) {
  std::vector<Component> grey(1);
  Bytes good = encodeJpx(16, 16, grey, false);
  // The SIZ segment of a one-component codestream ends at byte 45, so 40 bytes keep the opening
  // markers but break off inside the header.
  Bytes truncated(good.begin(), good.begin() + 40);
  // The empty buffer never reaches the decoder, the text has neither signature and is tried in
  // both formats, and the cut codestream is recognised by its start but fails.
  for (const Bytes& data : {Bytes(), toBytes("not JPEG 2000 at all"), truncated}) {
    ErrorCapture errors;
    EXPECT_TRUE(decodeJpx(data).empty());
  }
  // Inside an inline image the end of the data is unknown: nothing is decoded.
  Stream* base = makeMemStream(good);
  base->reset();
  // The embedded source makes reset skip decoding altogether, even though the data itself is a
  // good image.
  JPXStream inlined(new EmbedStream(base, nullptr, false, 0));
  EXPECT_TRUE(readAll(&inlined).empty());
  delete base;
}

// A codestream main header (SOC, SIZ, COD, QCD) for one 8-bit component of the given size,
// then an empty tile part and EOC: enough for OpenJPEG to read the header.
Bytes codestreamHeader(unsigned width, unsigned height, int comps = 1, int depthByte = 7) {
  // depthByte holds the bit depth minus one, with the top bit marking signed samples: 7 means 8
  // bits, 11 means 12, and 0x87 means signed 8. Numbers are written high byte first, as the format
  // requires.
  Bytes b;
  auto u16 = [&](unsigned v) {
    b.push_back((unsigned char)(v >> 8));
    b.push_back((unsigned char)v);
  };
  auto u32 = [&](unsigned v) {
    u16(v >> 16);
    u16(v & 0xFFFF);
  };
  u16(0xFF4F);
  u16(0xFF51);
  // The length counts itself but not the marker: 2 for the length, 2 for capabilities, 32 for
  // eight sizes, 2 for the count, and 3 for each component.
  u16(38 + 3 * comps);
  u16(0);
  u32(width);
  u32(height);
  u32(0);
  u32(0);
  // The tile is as large as the image and starts at 0, so one tile covers it all.
  u32(width);
  u32(height);
  u32(0);
  u32(0);
  u16(comps);
  for (int c = 0; c < comps; ++c) {
    b.push_back((unsigned char)depthByte);
    b.push_back(1);
    b.push_back(1);
  }
  u16(0xFF52);  // COD: LRCP, one layer, no MCT, 5 levels, 64x64 code-blocks, 5-3 wavelet
  u16(12);
  b.insert(b.end(), {0, 0, 0, 1, 0, 5, 4, 4, 0, 1});
  u16(0xFF5C);  // QCD: no quantisation, one exponent byte per sub-band
  // 2 for the length, 1 for the style byte and 16 exponents, as 5 levels give 3 * 5 + 1 sub-bands.
  // Changing the levels in COD means changing this count too.
  u16(19);
  b.push_back(0x40);
  for (int i = 0; i < 16; ++i) b.push_back(0x40);
  u16(0xFF90);  // SOT of an empty tile part
  u16(10);
  u16(0);
  // Length of the tile part from its SOT marker: 12 bytes of SOT segment and the 2 of the SOD
  // marker, with no packet data.
  u32(14);
  b.push_back(0);
  b.push_back(1);
  u16(0xFF93);
  u16(0xFFD9);
  return b;
}

TEST(JPXStream, AnImageOverTheBudgetIsRefused) {
  ErrorCapture errors;
  // 60000 x 60000 samples: 14 GB in OpenJPEG's planes.
  EXPECT_TRUE(decodeJpx(codestreamHeader(60000, 60000)).empty());
  // The estimate comes from the header alone, so the refusal needs no pixel data. It must be
  // reported exactly once.
  EXPECT_EQ(errors.count("JPX image too large"), 1);
  // Under a lowered budget an ordinary image is refused the same way.
  std::vector<Component> grey(1);
  Bytes small = encodeJpx(64, 64, grey, true);
  // The budget is static and shared by all streams, so it is put back before the last check and
  // for the tests that follow.
  long long saved = JPXStream::imageBudget;
  // The budget also bounds the compressed data, which is read in pieces of 10240 bytes: at 1000
  // the first piece is already too large, and the read loop refuses it before the decoder runs.
  JPXStream::imageBudget = 1000;
  EXPECT_TRUE(decodeJpx(small).empty());
  JPXStream::imageBudget = saved;
  EXPECT_EQ(decodeJpx(small).size(), 64u * 64u);
}

// --- Image information ------------------------------------------------------------------------

Bytes box(const char* type, const Bytes& data) {
  Bytes b;
  // A box length counts its own 8 header bytes, so 4 bytes of content give 12. The type is copied
  // as four characters without the terminator.
  unsigned length = (unsigned)data.size() + 8;
  for (int i = 3; i >= 0; --i) b.push_back((unsigned char)(length >> (8 * i)));
  b.insert(b.end(), type, type + 4);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes ihdr(int comps, int bitsByte) {
  // A 16 x 16 image header. bitsByte is the depth minus one, so 7 stands for 8 bits and 15 for 16.
  return box("ihdr", {0, 0, 0, 16, 0, 0, 0, 16, 0, (unsigned char)comps, (unsigned char)bitsByte, 7, 0, 0});
}

Bytes colr(int precedence, int space) {
  // Method 1 announces an enumerated colour space in four bytes, of which only the lowest is set
  // here, so space must stay below 256.
  return box("colr", {1, (unsigned char)precedence, 0, 0, 0, 0, (unsigned char)space});
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

void queryInfo(const Bytes& data, int* bits, StreamColorMode* mode) {
  JPXStream stream(makeMemStream(data));
  // Leaves *bits and *mode as the caller set them when the data does not give them.
  stream.queryImageInfo(bits, mode);
}

TEST(JPXStream, ImageInfoFromBoxesAndCodestream) {
  Bytes signature = box("jP  ", {0x0D, 0x0A, 0x87, 0x0A});
  Bytes ftyp = box("ftyp", toBytes("jp2 \0\0\0\0jp2 "));
  struct Case {
    const char* label;
    Bytes data;
    int bits;
    StreamColorMode mode;
  };
  // In the second case precedence 2 beats 0, so CMYK replaces grey; in the third, 1 does not beat
  // 3. Space 99 is not one the query maps, so that case falls through to the codestream, whose 3
  // components mean RGB and whose depth byte 11 means 12 bits. The last case starts with 0xFF and
  // is read as a codestream at once: 0x87 without its sign bit is 7, so 8 bits.
  const Case cases[] = {
      {"ihdr and colr", cat({signature, ftyp, box("jp2h", cat({ihdr(3, 7), colr(0, 16)}))}), 8,
       streamColorModeRGB},
      {"two colr boxes: the higher precedence",
       cat({signature, box("jp2h", cat({ihdr(1, 15), colr(0, 17), colr(2, 12)}))}), 16, streamColorModeCMYK},
      {"a lower precedence later does not win",
       cat({signature, box("jp2h", cat({ihdr(1, 7), colr(3, 16), colr(1, 17)}))}), 8, streamColorModeRGB},
      {"no ihdr: bits and mode from the codestream",
       cat({signature, box("jp2h", colr(0, 99)), box("jp2c", codestreamHeader(8, 8, 3, 11))}), 12,
       streamColorModeRGB},
      {"a bare codestream", codestreamHeader(8, 8, 4, 0x87), 8, streamColorModeCMYK},
  };
  for (const Case& c : cases) {
    int bits = 0;
    StreamColorMode mode = streamColorModeNone;
    queryInfo(c.data, &bits, &mode);
    EXPECT_EQ(bits, c.bits) << c.label;
    EXPECT_EQ(mode, c.mode) << c.label;
  }
  // Channel definitions: the first opacity channel's type (premultiplied: 2); colour
  // channels alone, or a box cut short before its opacity entry, give none.
  auto cdef = [](std::initializer_list<unsigned char> entries) {
    // Each channel takes 6 bytes: index, type and association, two bytes each. The count is worked
    // out from the list, so the lists must hold whole entries.
    Bytes body = {0, (unsigned char)(entries.size() / 6)};
    body.insert(body.end(), entries.begin(), entries.end());
    return box("cdef", body);
  };
  // The box cut short promises two channels but has 9 bytes after its count. The first entry is a
  // colour and takes 6; the 3 left are too few for another, so they are skipped and no opacity is
  // found.
  const struct {
    const char* label;
    Bytes channels;
    int type;
  } opacities[] = {
      {"opacity", cdef({0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0}), 1},
      {"premultiplied", cdef({0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1}), 2},
      {"colour only", cdef({0, 0, 0, 0, 0, 1}), 0},
      {"cut short", box("cdef", {0, 2, 0, 0, 0, 0, 0, 1, 0, 1, 0}), 0},
  };
  for (const auto& o : opacities) {
    // Two components alone would name no colour space in the codestream reader, so the grey
    // expected below comes from the colr box.
    JPXStream stream(makeMemStream(cat({signature, box("jp2h", cat({ihdr(2, 7), colr(0, 17), o.channels})),
                                        box("jp2c", codestreamHeader(8, 8, 2))})));
    int bits = 0;
    StreamColorMode mode = streamColorModeNone;
    stream.queryImageInfo(&bits, &mode);
    EXPECT_EQ(stream.getOpacityType(), o.type) << o.label;
    EXPECT_EQ(mode, streamColorModeGray) << o.label;
  }
  // A box longer than 2^32 bytes stops the reading with a report; nothing is found.
  ErrorCapture errors;
  // A length field of 1 means that a 64-bit length follows the type. Its high half is 1 here, so
  // reading stops before the image header behind it, which would otherwise have set 8 bits.
  Bytes huge = cat(
      {signature, Bytes{0, 0, 0, 1, 'x', 'x', 'x', 'x', 0, 0, 0, 1, 0, 0, 0, 0}, box("jp2h", ihdr(1, 7))});
  // A value no query would produce, so finding it afterwards proves that the output was left
  // alone.
  int bits = -5;
  StreamColorMode mode = streamColorModeNone;
  queryInfo(huge, &bits, &mode);
  EXPECT_EQ(bits, -5);
  EXPECT_EQ(errors.count("JPX stream contains a box larger than 2^32 bytes"), 1);
}

// --- opj_compress files, and opj_dump's view of them ------------------------------------------

std::string runOutput(const std::string& command) {
  // Each call overwrites the same file. Error output is captured along with the rest, and a failed
  // command gives an empty string, which the searches in the caller then report.
  std::string file = tempFile("cmd.out");
  if (!runCommand(command + " > '" + file + "' 2>&1")) return "";
  Bytes b = readFileBytes(file);
  return std::string(b.begin(), b.end());
}

Bytes pnm(int width, int height, int comps, int maxval) {
  // P5 is the binary grey format and P6 the RGB one.
  std::string head = std::string(comps == 1 ? "P5" : "P6") + "\n" + std::to_string(width) + " " +
                     std::to_string(height) + "\n" + std::to_string(maxval) + "\n";
  Bytes out(head.begin(), head.end());
  Component k;
  // maxval must be 255 or 65535 for the pattern to fill the range exactly.
  k.prec = maxval > 255 ? 16 : 8;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < comps; ++c) {
        int v = sampleAt(c, x, y, k);
        // Samples above 8 bits are written high byte first, as PNM expects.
        if (maxval > 255) out.push_back((unsigned char)(v >> 8));
        out.push_back((unsigned char)v);
      }
  return out;
}

TEST(JPXStream, OpjCompressFilesMatchTheirSourceAndOpjDump) {
  if (!haveTool("opj_compress") || !haveTool("opj_dump"))
    GTEST_SKIP() << "opj_compress or opj_dump is missing";
  struct Case {
    const char* name;
    int comps;
    int maxval;
    const char* extension;
    const char* options;
  };
  const Case cases[] = {
      {"grey8", 1, 255, "j2k", ""},          {"grey8", 1, 255, "jp2", ""},
      {"rgb8", 3, 255, "jp2", ""},           {"rgb8", 3, 255, "j2k", "-n 3"},
      {"grey16", 1, 65535, "jp2", ""},       {"rgb16", 3, 65535, "j2k", ""},
      {"rgb8_sub", 3, 255, "jp2", "-s 2,2"}, {"rgb8_tiled", 3, 255, "jp2", "-t 16,16 -n 4 -p RPCL"},
  };
  // Neither side is a multiple of 16, so the tiled case ends in partial tiles: 67 is 4 * 16 + 3
  // and 41 is 2 * 16 + 9.
  const int width = 67, height = 41;
  for (const Case& c : cases) {
    std::string label = std::string(c.name) + "." + c.extension + " " + c.options;
    std::string in = tempFile(std::string(c.name) + (c.comps == 1 ? ".pgm" : ".ppm"));
    // The index is needed because two cases share the name grey8 and differ only in their
    // extension or options.
    std::string out = tempFile(std::string(c.name) + "_" + std::to_string(&c - cases) + "." + c.extension);
    writeFileBytes(in, pnm(width, height, c.comps, c.maxval));
    ASSERT_TRUE(runCommand("opj_compress -i '" + in + "' -o '" + out + "' " + c.options + " >/dev/null 2>&1"))
        << label;
    Bytes data = readFileBytes(out);
    Component k;
    k.prec = c.maxval > 255 ? 16 : 8;
    // The -s 2,2 option gives all three components the same step, so they share component 0's grid
    // and compare like unsubsampled ones at the source size.
    EXPECT_EQ(decodeJpx(data), expectedSamples(width, height, std::vector<Component>(c.comps, k))) << label;

    std::string dump = runOutput("opj_dump -i '" + out + "'");
    size_t precAt = dump.find("prec=");
    size_t compsAt = dump.find("numcomps=");
    ASSERT_NE(precAt, std::string::npos) << dump;
    ASSERT_NE(compsAt, std::string::npos) << dump;
    // The offsets step over "prec=" and "numcomps=". The first match is used, which is enough
    // because the components of each case have the same depth.
    int dumpPrec = atoi(dump.c_str() + precAt + 5);
    int dumpComps = atoi(dump.c_str() + compsAt + 9);
    int bits = 0;
    StreamColorMode mode = streamColorModeNone;
    queryInfo(data, &bits, &mode);
    EXPECT_EQ(bits, dumpPrec) << label;
    // Two outcomes suffice, since the cases have either 1 or 3 components.
    EXPECT_EQ(mode, dumpComps == 1 ? streamColorModeGray : streamColorModeRGB) << label;
  }
}

}  // namespace
