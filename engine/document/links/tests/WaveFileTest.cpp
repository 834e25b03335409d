// Sounds written as WAVE files: the header, the sample conversion (byte order and signedness)
// and what players make of the result.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/links/LinkMedia.h"
#include "engine/document/links/MultimediaFile.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"

namespace {

unsigned u16(const std::string& b, int at) { return (unsigned char)b[at] | (unsigned char)b[at + 1] << 8; }
unsigned u32(const std::string& b, int at) { return u16(b, at) | u16(b, at + 2) << 16; }

std::string waveHex(const std::string& bytes) {
  std::string out;
  char buf[4];
  for (unsigned char c : bytes) {
    snprintf(buf, sizeof buf, "%02x", c);
    out += buf;
  }
  return out;
}

// The WAVE file of a sound stream with these dictionary entries and sample bytes.
std::string waveOf(const std::string& entries, const std::string& samples,
                   std::string* contentType = nullptr) {
  // The table reads the bytes while it lives.
  std::string bytes = makePdf({"<< /Type /Catalog >>", streamObject("/Type /Sound " + entries, samples)});
  FixtureTable table(bytes);
  PdfObject sound;
  table->fetch(2, 0, &sound);
  // The rate and width checks of the sound action are not this test's concern: the file is
  // made directly.
  LinkSound link(new MultimediaFile(&sound, new ByteString("audio/pcm"), nullptr), nullptr, 3);
  sound.release();
  CachedBlockStream* output = new CachedBlockStream(0, nullptr, nullptr, 0, 0, 0, nullptr);
  EXPECT_EQ(link.writeWave(output), 1);
  Stream* wave = link.getMediaFile()->getStream()->getStream();
  EXPECT_EQ(wave, output);
  if (contentType) *contentType = link.getMediaFile()->getContentType()->data;
  std::string file;
  wave->reset();
  for (int c; (c = wave->readChar()) >= 0;) file += (char)c;
  return file;
}

struct Expected {
  const char* entries;
  std::string samples;
  unsigned formatTag, channels, rate, bits, frames;
  std::string data;  // the sample bytes written, as hex
};

class WaveFileTest : public testing::Test {
protected:
  void SetUp() override { createRefCountLock(); }
};

}  // namespace

TEST_F(WaveFileTest, HeaderAndSamplesForEachEncoding) {
  const Expected rows[] = {
      // Signed 16-bit: big-endian in the sound, little-endian in the file, values unchanged.
      {"/R 22050 /B 16 /C 1 /E /Signed", std::string("\x01\x02\xff\xfe\x80\x00\x7f\xff", 8), 1, 1, 22050, 16,
       4, "0201feff0080ff7f"},
      // Raw (unsigned) 16-bit: moved down by half the range, so the midpoint is silence.
      {"/R 8000 /B 16 /E /Raw", std::string("\x80\x00\xff\xff\x00\x00", 6), 1, 1, 8000, 16, 3,
       "0000ff7f0080"},
      // 8-bit raw samples stay; 3 bytes make an odd data size, padded.
      {"/R 8000 /B 8 /E /Raw", "abc", 1, 1, 8000, 8, 3, "616263"},
      // Signed 8-bit: 8-bit PCM is unsigned.
      {"/R 8000 /B 8 /E /Signed", std::string("\x00\xff\x7f", 3), 1, 1, 8000, 8, 3, "807fff"},
      {"/R 8000 /B 8 /E /muLaw", "abcd", 7, 1, 8000, 8, 4, "61626364"},
      {"/R 8000 /B 8 /E /ALaw", "abcd", 6, 1, 8000, 8, 4, "61626364"},
      // Stereo 16-bit: a trailing partial frame (and sample) is dropped.
      {"/R 44100 /B 16 /C 2 /E /Signed", std::string("\x00\x01\x00\x02\x00", 5), 1, 2, 44100, 16, 1,
       "01000200"},
      // 32-bit signed.
      {"/R 1000 /B 32 /E /Signed", std::string("\x01\x02\x03\x04", 4), 1, 1, 1000, 32, 1, "04030201"},
      // No channel count, or one below 1, is one channel; a real rate is truncated.
      {"/R 11025.9 /B 8 /C 0", "ab", 1, 1, 11025, 8, 2, "6162"},
      // A huge channel count is bounded; the samples still form whole frames.
      {"/R 8000 /B 8 /C 1000000", std::string(130, 'x'), 1, 64, 8000, 8, 2, waveHex(std::string(128, 'x'))},
  };
  for (const Expected& e : rows) {
    std::string type;
    std::string w = waveOf(e.entries, e.samples, &type);
    SCOPED_TRACE(e.entries);
    EXPECT_EQ(type, "audio/wav");
    ASSERT_GE(w.size(), 58u);
    unsigned width = e.bits / 8;
    unsigned dataSize = e.frames * e.channels * width;
    unsigned pad = dataSize & 1;
    EXPECT_EQ(w.size(), 58 + dataSize + pad);
    EXPECT_EQ(w.substr(0, 4), "RIFF");
    EXPECT_EQ(u32(w, 4), 50 + dataSize + pad);
    EXPECT_EQ(w.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(w, 16), 18u);
    EXPECT_EQ(u16(w, 20), e.formatTag);
    EXPECT_EQ(u16(w, 22), e.channels);
    EXPECT_EQ(u32(w, 24), e.rate);
    EXPECT_EQ(u32(w, 28), e.rate * width * e.channels);
    EXPECT_EQ(u16(w, 32), width * e.channels);
    EXPECT_EQ(u16(w, 34), e.bits);
    EXPECT_EQ(w.substr(38, 4), "fact");
    EXPECT_EQ(u32(w, 46), e.frames);
    EXPECT_EQ(w.substr(50, 4), "data");
    EXPECT_EQ(u32(w, 54), dataSize);
    EXPECT_EQ(waveHex(w.substr(58, dataSize)), e.data);
    if (pad) {
      EXPECT_EQ(w.back(), '\0');
    }
  }
}

TEST_F(WaveFileTest, ASoundWithoutEmbeddedDataIsLeftAlone) {
  PdfObject name;
  name.makeString(new ByteString("outside.snd"));
  LinkSound link(new MultimediaFile(&name, new ByteString("audio/pcm"), nullptr), nullptr, 3);
  name.release();
  std::unique_ptr<CachedBlockStream> output(new CachedBlockStream(0, nullptr, nullptr, 0, 0, 0, nullptr));
  EXPECT_EQ(link.writeWave(output.get()), 0);
  EXPECT_EQ(output->getLength(), 0);
  EXPECT_STREQ(link.getMediaFile()->getContentType()->data, "audio/pcm");
}

// Python's wave module and sox read the files with the rate, channels, width and frames they
// were written with.
TEST_F(WaveFileTest, PlayersReadTheFilesPeer) {
  bool python = haveTool("python3"), sox = haveTool("sox");
  if (!python && !sox) GTEST_SKIP() << "neither python3 nor sox is installed";
  struct {
    const char* entries;
    std::string samples;
    const char* wave;  // rate channels width frames, as Python reports them
    const char* soxInfo[4];
  } rows[] = {
      {"/R 22050 /B 16 /C 1 /E /Signed",
       std::string(8000, '\x10'),
       "22050 1 2 4000",
       {"Channels       : 1", "Sample Rate    : 22050", "Precision      : 16-bit", "4000 samples"}},
      {"/R 44100 /B 16 /C 2 /E /Raw",
       std::string(4001, '\x80'),
       "44100 2 2 1000",
       {"Channels       : 2", "Sample Rate    : 44100", "Precision      : 16-bit", "1000 samples"}},
      {"/R 8000 /B 8 /E /Raw",
       std::string(333, 'a'),
       "8000 1 1 333",
       {"Channels       : 1", "Sample Rate    : 8000", "Precision      : 8-bit", "333 samples"}},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(row.entries);
    TempFile file(waveOf(row.entries, row.samples), ".wav");
    if (python) {
      std::string out = runAndCapture(
          "python3 -c \"import wave,sys; w=wave.open(sys.argv[1]); print(w.getframerate(), "
          "w.getnchannels(), w.getsampwidth(), w.getnframes())\" " +
          file.path + " 2>&1");
      EXPECT_EQ(out, std::string(row.wave) + "\n");
    }
    if (sox) {
      std::string info = runAndCapture("sox --i " + file.path + " 2>&1");
      for (const char* line : row.soxInfo)
        EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
    }
  }
}
