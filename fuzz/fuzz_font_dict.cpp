// Fonts from a fuzzed font dictionary inside a small synthetic document, then a fuzzed string
// shown through them. The input is split into parts at lines holding only "%%":
//   0 the font dictionary (PDF syntax; it may name the objects below)
//   1 object 5: a stream, usually the embedded program (FontFile, FontFile2, FontFile3) or a
//     Type 3 glyph procedure
//   2 object 6: a stream, usually a ToUnicode CMap
//   3 object 7: a stream, usually an embedded CMap (Encoding)
//   4 object 8: a stream, usually a CIDToGIDMap
//   5 the bytes shown
// A part that starts with "hex:" holds its bytes in hexadecimal (so that seeds stay text).
// Missing parts are empty. The font is made directly (every getNextChar path, metrics, glyph
// maps, location) and through the page's resources with the text operators.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/settings/EngineSettings.h"
#include "engine/content/fontfile/FontFileTrueType.h"
#include "engine/content/font/Gfx8BitFont.h"
#include "engine/content/font/GfxCIDFont.h"
#include "engine/content/font/GfxFont.h"
#include "engine/content/font/GfxFontLocation.h"
#include "engine/content/device/RecordingOutputDev.h"
#include "engine/content/cmap/ToUnicodeMap.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/stream/MemStream.h"
#include "engine/core/base/Memory.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/render/PageRender.h"
#include "tests/support/PdfFixture.h"

namespace {

std::vector<std::string> splitParts(const uint8_t* data, size_t size) {
  std::vector<std::string> parts(1);
  std::string all((const char*)data, size);
  size_t at = 0;
  while (parts.size() < 6) {
    size_t sep = all.find("\n%%\n", at);
    if (sep == std::string::npos) break;
    parts.back() = all.substr(at, sep - at);
    parts.emplace_back();
    at = sep + 4;
  }
  parts.back() = all.substr(at);
  parts.resize(6);
  for (std::string& p : parts) {
    if (p.compare(0, 4, "hex:") != 0) continue;
    std::string bytes;
    int hi = -1;
    for (size_t i = 4; i < p.size(); ++i) {
      char c = p[i];
      int v = c >= '0' && c <= '9'   ? c - '0'
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                     : -1;
      if (v < 0) continue;
      if (hi < 0) {
        hi = v;
      } else {
        bytes += (char)(hi << 4 | v);
        hi = -1;
      }
    }
    p = bytes;
  }
  return parts;
}

std::string hexOf(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out = "<";
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out + ">";
}

std::string buildPdf(const std::vector<std::string>& parts) {
  std::string shown = hexOf(parts[5]);
  std::string half = hexOf(parts[5].substr(0, parts[5].size() / 2));
  std::string content = "BT /F1 12 Tf 10 50 Td 2 Tc 3 Tw 90 Tz " + shown + " Tj [" + half + " -250 " + shown +
                        " 1000] TJ 3 Tr 4 1 " + shown +
                        " \" ET\n"
                        "/Pattern cs /P0 scn BT /F1 9 Tf 0 Tr 0.5 0 0 2 20 80 Tm " +
                        half + " Tj ET\n";
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                      "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 200] >>",
                                      "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /Font << "
                                      "/F1 9 0 R >> /Pattern << /P0 10 0 R >> >> >>",
                                      streamObject(content),
                                      streamObject(parts[1]),
                                      streamObject(parts[2]),
                                      streamObject(parts[3]),
                                      streamObject(parts[4]),
                                      parts[0].empty() ? std::string("null") : parts[0],
                                      "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 4 4] /XStep 4 "
                                      "/YStep 4 /Resources << >> /Length 12 >>\n"
                                      "stream\n0 0 2 2 re f\n\nendstream"};
  return makePdf(objects, "", "%PDF-1.5\n");
}

// Every way of reading the font that callers use.
void exerciseFont(GfxFont* font, CrossRefTable* xref, const std::string& shown) {
  unsigned code = 0, unicode[8];
  int count = 0;
  double dx, dy, ox, oy;
  const char* p = shown.data();
  int left = (int)shown.size();
  int guard = 0;
  while (left > 0 && guard++ < 4096) {
    int used = font->getNextChar(p, left, &code, unicode, 8, &count, &dx, &dy, &ox, &oy);
    if (count < 0 || count > 8) abort();
    if (used < 1 || used > left) used = left;
    p += used;
    left -= used;
    // Metrics alone, from the code.
    font->getNextChar(nullptr, 0, &code, nullptr, 0, nullptr, &dx, &dy, &ox, &oy);
  }
  std::unique_ptr<GfxFontLocation> location(font->locateFont(xref));
  if (font->isCIDFont()) {
    GfxCIDFont* cid = (GfxCIDFont*)font;
    double w, h, vx, vy;
    for (unsigned c : {0u, 1u, code, 0xFFFFu, 0xFFFFFFFFu}) cid->getCIDMetrics(c, &w, &h, &vx, &vy);
    if (ToUnicodeMap* map = cid->getToUnicode()) map->release();
    if (cid->cidToGidLength < 0 || cid->cidToGidLength > GfxCIDFont::maxCidToGid) abort();
    cid->getCollection();
  } else {
    Gfx8BitFont* simple = (Gfx8BitFont*)font;
    if (ToUnicodeMap* map = simple->getToUnicode()) map->release();
    PdfObject proc;
    simple->getCharProc((int)code, &proc)->release();
    if (location && location->kind == GfxFontLocation::embedded) {
      int length = 0;
      unsigned char* program = font->readEmbeddedFile(xref, &length);
      if (program) {
        FontFileTrueType* tt = FontFileTrueType::make(program, length, 0);
        if (tt) {
          free(simple->getCodeToGIDMap(tt));
          delete tt;
        }
        free(program);
      }
    }
  }
}

// Settings with the Korean and Japanese CMaps and collection maps of the installed CMap data
// (so that named CMaps such as UniKS-UCS2-H load); defaults when the data is not there.
EngineSettings* makeSettings() {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string root;
  for (const auto& gs : fs::directory_iterator("/usr/share/ghostscript", ec)) {
    std::error_code ec2;
    fs::path real = fs::canonical(gs.path() / "Resource" / "CMap" / "UniKS-UCS2-H", ec2);
    if (!ec2) root = real.parent_path().parent_path().parent_path().string();
  }
  std::string config = (fs::temp_directory_path(ec) / "kaviro-fuzz-font-dict.rc").string();
  FILE* f = fopen(config.c_str(), "w");
  if (f) {
    if (!root.empty()) {
      for (const char* c : {"Adobe-Korea1", "Adobe-Japan1"}) {
        fprintf(f, "cMapDir %s %s/cMap/%s\ncidToUnicode %s %s/cidToUnicode/%s\n", c, root.c_str(), c, c,
                root.c_str(), c);
      }
    }
    fclose(f);
  }
  return new EngineSettings(config.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    createRefCountLock();
    // Glyph names to Unicode, numeric names on, CMap data; no font folders.
    gEngineSettings = makeSettings();
    return true;
  }();
  (void)once;
  if (size > (1 << 17)) return 0;
  errorCallback = nullptr;
  std::vector<std::string> parts = splitParts(data, size);
  std::string pdf = buildPdf(parts);
  char* bytes = (char*)malloc(pdf.size());
  memcpy(bytes, pdf.data(), pdf.size());
  PdfDocument* doc = new PdfDocument(new MemStream(bytes, 0, (int)pdf.size(), nullptr), nullptr);
  if (doc->isOk()) {
    CrossRefTable* xref = doc->getXRef();
    PdfObject ref, dict;
    ref.makeRef(9, 0);
    ref.fetch(xref, &dict);
    if (dict.isDict()) {
      GfxFont* font = GfxFont::makeFont(xref, "F1", dict.getDict(), 9, 0);
      if (font) {
        exerciseFont(font, xref, parts[5]);
        font->release();
      }
    }
    dict.release();
    RecordingOutputDev device;
    device.setTextLimit(1 << 16);
    renderPage(doc, 1, &device, PageRenderParams(), nullptr);
  }
  delete doc;
  free(bytes);
  return 0;
}
