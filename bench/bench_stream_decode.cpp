// Flate and DCT decoding throughput of the stream layer beside the libraries' own decoding of
// the same data: a plain zlib inflate loop and a plain libjpeg decode with the filter's decoder
// settings. Both sides run interleaved in one process; each stream counts with its best time over
// several rounds.
//
//   bench_stream_decode [DIR] [--rounds N]
//
// DIR holds flate/ and dct/ folders of raw stream data (bench/extract_streams.py makes them
// from the corpus). Without DIR, or when a folder is empty, synthetic data of corpus size is
// made here.
#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

#include "engine/core/filters/dct/DCTStream.h"
#include "engine/core/filters/dct/tests/JpegEncode.h"
#include "engine/core/filters/FlateStream.h"
#include "engine/core/stream/MemStream.h"
#include "engine/core/objects/PdfObject.h"

namespace {
typedef std::vector<unsigned char> Bytes;
typedef std::chrono::steady_clock Clock;

std::vector<Bytes> loadFolder(const std::string& dir) {
  std::vector<Bytes> out;
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (auto& p : files) {
    std::ifstream in(p, std::ios::binary);
    out.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  return out;
}

// Synthetic page content and image-like data, compressed as PDF writers do.
std::vector<Bytes> syntheticFlate() {
  std::mt19937 rng(1);
  std::vector<Bytes> out;
  for (int s = 0; s < 24; ++s) {
    Bytes plain;
    int size = 100000 + (int)(rng() % 900000);
    while ((int)plain.size() < size) {
      char line[128];
      int n = snprintf(line, sizeof line, "BT /F%u %u Tf %u %u Td (word%u word%u) Tj ET\n",
                       (unsigned)(rng() % 9), (unsigned)(8 + rng() % 6), (unsigned)(rng() % 600),
                       (unsigned)(rng() % 800), (unsigned)(rng() % 1000), (unsigned)(rng() % 50));
      plain.insert(plain.end(), line, line + n);
      if (s % 3 == 0)
        for (int i = 0; i < 64; ++i) plain.push_back((unsigned char)(128 + (int)(rng() % 16)));
    }
    uLongf z = compressBound((uLong)plain.size());
    Bytes packed(z);
    compress2(packed.data(), &z, plain.data(), (uLong)plain.size(), 6);
    packed.resize(z);
    out.push_back(packed);
  }
  return out;
}

Bytes makeJpeg(int w, int h, int comps, bool progressive, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes pixels((size_t)w * h * comps);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < comps; ++c)
        pixels[((size_t)y * w + x) * comps + c] =
            (unsigned char)(((x * (c + 1)) / 7 + (y * (3 - c % 3)) / 5 + (int)(rng() % 24)) & 255);
  return encodeJpeg(pixels, w, h, comps, JCS_UNKNOWN, false, progressive, 80);
}

std::vector<Bytes> syntheticDct() {
  return {makeJpeg(1600, 1200, 3, false, 1), makeJpeg(1200, 1600, 3, true, 2),
          makeJpeg(2000, 1400, 1, false, 3), makeJpeg(1000, 800, 4, false, 4),
          makeJpeg(800, 600, 3, false, 5),   makeJpeg(640, 480, 3, true, 6)};
}

// --- The stream layer -------------------------------------------------------------------------

std::vector<char> chunk(65536);

long long throughStream(Stream* filter) {
  filter->reset();
  long long total = 0;
  for (;;) {
    int got = filter->readBlock(chunk.data(), (int)chunk.size());
    total += got;
    if (got < (int)chunk.size()) break;
  }
  return total;
}

long long oursFlate(Bytes& data) {
  PdfObject none;
  none.makeNull();
  FlateStream flate(new MemStream((char*)data.data(), 0, (int)data.size(), &none), 1, 1, 1, 8);
  return throughStream(&flate);
}

long long oursDct(Bytes& data) {
  PdfObject none;
  none.makeNull();
  DCTStream dct(new MemStream((char*)data.data(), 0, (int)data.size(), &none), -1);
  return throughStream(&dct);
}

// --- The libraries on their own ---------------------------------------------------------------

long long rawInflate(Bytes& data) {
  z_stream zs;
  memset(&zs, 0, sizeof zs);
  if (inflateInit(&zs) != Z_OK) return 0;
  zs.next_in = data.data();
  zs.avail_in = (uInt)data.size();
  long long total = 0;
  static std::vector<unsigned char> out(65536);
  for (;;) {
    zs.next_out = out.data();
    zs.avail_out = (uInt)out.size();
    int r = inflate(&zs, Z_NO_FLUSH);
    total += out.size() - zs.avail_out;
    if (r != Z_OK) break;
  }
  inflateEnd(&zs);
  return total;
}

struct RawJpegError {
  jpeg_error_mgr pub;
  jmp_buf jump;
};

void rawJpegErrorExit(j_common_ptr cinfo) { longjmp(((RawJpegError*)cinfo->err)->jump, 1); }
void rawJpegQuiet(j_common_ptr, int) {}

long long rawJpeg(Bytes& data) {
  jpeg_decompress_struct cinfo;
  RawJpegError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = rawJpegErrorExit;
  err.pub.emit_message = rawJpegQuiet;
  static std::vector<unsigned char> line;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return -1;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data.data(), (unsigned long)data.size());
  jpeg_read_header(&cinfo, TRUE);
  cinfo.dct_method = JDCT_IFAST;
  cinfo.do_fancy_upsampling = FALSE;
  jpeg_start_decompress(&cinfo);
  line.resize((size_t)cinfo.output_width * cinfo.output_components);
  long long total = 0;
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = line.data();
    jpeg_read_scanlines(&cinfo, &row, 1);
    total += (long long)line.size();
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return total;
}

// --- Measuring ------------------------------------------------------------------------------

struct Result {
  double oursSeconds = 1e30, rawSeconds = 1e30;
  long long bytesOut = 0, bytesIn = 0;
  int streams = 0;
};

Result measure(std::vector<Bytes>& streams, long long (*ours)(Bytes&), long long (*raw)(Bytes&), int rounds) {
  Result result;
  // Keep only the streams that both sides decode to the same length.
  std::vector<Bytes*> usable;
  for (Bytes& s : streams) {
    long long a = raw(s);
    if (a > 0 && ours(s) == a) {
      usable.push_back(&s);
      result.bytesOut += a;
      result.bytesIn += (long long)s.size();
    }
  }
  result.streams = (int)usable.size();
  // The best time of each stream over the rounds, so that a load spike on a busy machine
  // spoils one sample rather than a whole round.
  std::vector<double> bestOurs(usable.size(), 1e30), bestRaw(usable.size(), 1e30);
  for (int r = 0; r < rounds; ++r) {
    for (size_t i = 0; i < usable.size(); ++i) {
      // Alternate the order so that neither side always runs with warm caches.
      for (int k = 0; k < 2; ++k) {
        bool oursFirst = (i + r + k) % 2 == 0;
        auto t0 = Clock::now();
        if (oursFirst)
          ours(*usable[i]);
        else
          raw(*usable[i]);
        double t = std::chrono::duration<double>(Clock::now() - t0).count();
        double& best = oursFirst ? bestOurs[i] : bestRaw[i];
        best = std::min(best, t);
      }
    }
  }
  result.oursSeconds = result.rawSeconds = 0;
  for (size_t i = 0; i < usable.size(); ++i) {
    result.oursSeconds += bestOurs[i];
    result.rawSeconds += bestRaw[i];
  }
  return result;
}

void report(const char* name, const char* peer, const Result& r) {
  double mb = r.bytesOut / 1e6;
  printf(
      "%-6s %4d streams, %8.1f MB in, %8.1f MB out | stream layer %8.1f MB/s | %-14s %8.1f MB/s | ratio %.3f "
      "(%+.1f%%)\n",
      name, r.streams, r.bytesIn / 1e6, mb, mb / r.oursSeconds, peer, mb / r.rawSeconds,
      r.oursSeconds / r.rawSeconds, (r.oursSeconds / r.rawSeconds - 1) * 100);
}
}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  int rounds = 5;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--rounds") && i + 1 < argc)
      rounds = atoi(argv[++i]);
    else
      dir = argv[i];
  }
  std::vector<Bytes> flate, dct;
  if (!dir.empty()) {
    flate = loadFolder(dir + "/flate");
    dct = loadFolder(dir + "/dct");
  }
  const char* flateSource = flate.empty() ? "synthetic" : "corpus";
  const char* dctSource = dct.empty() ? "synthetic" : "corpus";
  if (flate.empty()) flate = syntheticFlate();
  if (dct.empty()) dct = syntheticDct();

  printf("Decode throughput, best time per stream over %d rounds (Flate data: %s, DCT data: %s)\n", rounds,
         flateSource, dctSource);
  report("Flate", "zlib inflate", measure(flate, oursFlate, rawInflate, rounds));
  report("DCT", "libjpeg", measure(dct, oursDct, rawJpeg, rounds));
  return 0;
}
