// Text layout from hostile values: flags, font size, box, comb cells, line spacing, render
// mode and the text itself (UTF-16 units) come from the bytes and go through drawText with
// the standard Helvetica entry and, when installed, DejaVu Sans and Nanum Gothic faces.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/fontfile/tables/BuiltinFontTables.h"
#include "engine/content/settings/EngineSettings.h"
#include "engine/core/base/XBuffer.h"
#include "fuzz/FuzzByteReader.h"
#include "writer/fonts/FontEmbedder.h"

namespace {

// Null until the first input; setUp fills it once and later inputs share it.
EngineSettings* settings;

// Writes a small configuration naming the fonts found on this machine, then loads the settings
// from it. The file is closed before EngineSettings is built, since buffered lines might otherwise
// not be there to read.
void setUp() {
  namespace fs = std::filesystem;
  // The overloads that take an error code report failure through it instead of throwing, so an
  // unreadable font path simply counts as not installed.
  std::error_code ec;
  std::string config = (fs::temp_directory_path(ec) / "kaviro-fuzz-typeset.rc").string();
  if (FILE* f = fopen(config.c_str(), "w")) {
    const char* dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const char* nanum = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";
    if (fs::exists(dejaVu, ec)) fprintf(f, "fontFile DejaVuSans %s\n", dejaVu);
    if (fs::exists(nanum, ec)) fprintf(f, "fontFile NanumGothic %s\n", nanum);
    fclose(f);
  }
  settings = new EngineSettings(config.c_str());
  gEngineSettings = settings;
  buildStandardFontWidths();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!settings) setUp();
  FuzzByteReader in{data, size};
  FontEmbedder fonts(nullptr);
  // May be null, so the resource name is set only after a check.
  FontEntry* helvetica = fonts.addStandardFont("Helvetica", "PDFDocEncoding");
  if (helvetica) helvetica->resourceName = "Helv";
  fonts.addFont("DejaVuSans", nullptr, "Identity-H");
  fonts.addFont("NanumGothic", nullptr, "Identity-H");
  // The top byte is widened to uint32_t before the shift: a value of 0x80 or more moved up by 24
  // bits does not fit in a signed int.
  int flags = (int)(in.byte() | (in.byte() << 8) | (in.byte() << 16) | ((uint32_t)in.byte() << 24));
  fonts.fontSize = in.number(10);
  // The extra two choices and the shift by one make bad selections reachable: with 3 entries,
  // below(5) yielding 0 to 4 gives -1 to 3, where -1 and 3 name no entry.
  fonts.selected = in.below(fonts.entryCount() + 2) - 1;
  fonts.lineSpacing = in.below(1000);
  fonts.renderMode = in.below(8);
  fonts.lineWidth = in.number(10);
  fonts.targetCharWidth = in.number(10);
  fonts.embeddingMode = in.below(3);
  fonts.allowStandard = in.below(2);
  bool measure = in.byte() & 1;
  DrawTextRequest rq;
  rq.flags = flags;
  // The cast to int16_t lets the count go negative: 0xFFFF becomes -1.
  rq.combCells = (int16_t)(in.byte() | (in.byte() << 8));
  rq.x0 = in.number(10), rq.y0 = in.number(10), rq.x1 = in.number(10), rq.y1 = in.number(10);
  // The text takes what the fields above left over, so a new field read before this point shifts
  // the meaning of existing inputs. It stops at 4096 units.
  std::vector<uint16_t> text;
  while (in.more() && text.size() < 4096) text.push_back((uint16_t)(in.byte() | (in.byte() << 8)));
  text.push_back(0);
  double width, height, fontSize;
  XBuffer out(256, 4096);
  // When measuring, the request carries no output buffer, just the three result pointers.
  rq.out = measure ? nullptr : &out;
  rq.text = text.data();
  // The closing zero is not counted: 5 units make a vector of 6 and a length of 5. Empty input
  // still gives a valid pointer, with length 0.
  rq.length = (int)text.size() - 1;
  rq.outWidth = &width, rq.outHeight = &height, rq.outFontSize = &fontSize;
  fonts.drawText(&rq);
  return 0;
}
