// TrueType subsetting: NanumGothic cut down to every Hangul syllable it has and to a
// 200-character text, against pyftsubset (fontTools) on the same glyphs in the same run, best
// of several runs each; then the peak resident memory of subsetting Droid Sans Fallback (in a
// child process, beside a child that does nothing) against the size of its glyf table.
// Reports times and the ratio ours / pyftsubset.
//
// usage: bench_fonts [--reps N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/BenchSupport.h"
#include "engine/core/base/XBuffer.h"
#include "writer/fonts/TrueTypeFontSubSet.h"

namespace {

const char* const nanumGothic = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";
const char* const droidFallback = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

std::vector<int> glyphsOf(const char* path, const std::vector<unsigned>& text) {
  std::vector<int> out;
  FT_Library lib;
  FT_Face face;
  if (FT_Init_FreeType(&lib)) return out;
  if (!FT_New_Face(lib, path, 0, &face)) {
    for (unsigned u : text)
      if (unsigned g = FT_Get_Char_Index(face, u)) out.push_back((int)g);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// One subset into memory; its length, 0 on failure.
int subsetOnce(const char* path, const std::vector<int>& glyphs) {
  TrueTypeTables tables(path, 0);
  TrueTypeFontSubSet s(&tables);
  for (int g : glyphs) s.addGlyph(g, 0);
  s.readLoca();
  s.flagGlyphs();
  s.buildGlyfLoca();
  s.rebuildNameTable("ABCDEF+Bench");
  XBuffer out(1 << 16, 1 << 20);
  return s.assembleFont(&out) ? out.getLength() : 0;
}

long childPeakKb(const char* path, const std::vector<int>& glyphs, bool work) {
  pid_t pid = fork();
  if (pid == 0) {
    if (work) subsetOnce(path, glyphs);
    _exit(0);
  }
  int status;
  struct rusage usage;
  return wait4(pid, &status, 0, &usage) == pid ? usage.ru_maxrss : -1;
}

}  // namespace

int main(int argc, char** argv) {
  int reps = 5;
  for (int i = 1; i + 1 < argc; ++i)
    if (!strcmp(argv[i], "--reps")) reps = std::max(1, atoi(argv[i + 1]));
  std::vector<unsigned> hangul, text;
  for (unsigned u = 0xac00; u <= 0xd7a3; ++u) hangul.push_back(u);
  const char* sample = "가나다라마바사아자차카타파하 교과서 한국어 읽기 쓰기 말하기 듣기 ";
  // The sample's syllables (UTF-8, three bytes each) and spaces, repeated to 200 characters.
  std::vector<unsigned> units;
  for (const unsigned char* p = (const unsigned char*)sample; *p;) {
    if (*p < 0x80) {
      units.push_back(*p++);
    } else {
      units.push_back(((p[0] & 0x0f) << 12) | ((p[1] & 0x3f) << 6) | (p[2] & 0x3f));
      p += 3;
    }
  }
  for (size_t i = 0; text.size() < 200; ++i) text.push_back(units[i % units.size()]);
  bool peer = std::system("/usr/bin/python3 -c 'import fontTools.subset' >/dev/null 2>&1") == 0;
  printf("%-28s %8s %10s %12s %8s\n", "case", "glyphs", "ours ms", "pyftsubset ms", "ratio");
  struct Case {
    const char* name;
    std::vector<unsigned>* text;
  } cases[] = {{"every Hangul syllable", &hangul}, {"200-character text", &text}};
  for (const Case& c : cases) {
    std::vector<int> glyphs = glyphsOf(nanumGothic, *c.text);
    if (glyphs.empty()) {
      fprintf(stderr, "bench_fonts: %s is missing\n", nanumGothic);
      return 1;
    }
    double ours = 1e9, theirs = 1e9;
    for (int r = 0; r < reps; ++r) {
      double t = now();
      if (!subsetOnce(nanumGothic, glyphs)) return 1;
      ours = std::min(ours, now() - t);
    }
    if (peer) {
      std::string gids;
      for (int g : glyphs) gids += (gids.empty() ? "" : ",") + std::to_string(g);
      std::string list = writeTemp("kv_bench_fonts_gids.txt", gids);
      std::string out = writeTemp("kv_bench_fonts_out.ttf", "");
      std::string command = "/usr/bin/python3 -m fontTools.subset " + std::string(nanumGothic) +
                            " --gids-file=" + list + " --output-file=" + out +
                            " --notdef-outline >/dev/null 2>&1";
      for (int r = 0; r < reps; ++r) {
        double t = now();
        if (std::system(command.c_str()) != 0) break;
        theirs = std::min(theirs, now() - t);
      }
      remove(list.c_str());
      remove(out.c_str());
    }
    printf("%-28s %8zu %10.2f %12.2f %8.3f\n", c.name, glyphs.size(), ours * 1000, peer ? theirs * 1000 : 0.0,
           peer ? ours / theirs : 0.0);
  }
  TrueTypeTables droid(droidFallback, 0);
  const TrueTypeTableEntry* glyf = droid.findTable("glyf");
  if (glyf) {
    std::vector<int> glyphs = glyphsOf(droidFallback, hangul);
    long idle = childPeakKb(droidFallback, glyphs, false);
    long busy = childPeakKb(droidFallback, glyphs, true);
    printf(
        "Droid Sans Fallback: glyf %u KB, peak resident while subsetting %ld KB over an idle child's %ld KB "
        "(%.2f x glyf)\n",
        glyf->length / 1024, busy - idle, idle, (double)(busy - idle) * 1024 / glyf->length);
  }
  return 0;
}
