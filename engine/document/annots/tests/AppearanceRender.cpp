/*
 * Writes generated appearances into a small PDF, runs mutool or Ghostscript on it, and measures
 * what was drawn. FixtureWriter copies each appearance with everything it refers to, giving the
 * copies new object numbers, while appearancePagesFixture builds the pages, annotations and form
 * around them. peerInkBox and peerMessages then run a peer on the finished bytes, the first for
 * the dark area and the messages, the second for the messages alone. expectedBox and inside work
 * in the same pixel coordinates as the ink box, with y counted from the top.
 */
#include "engine/document/annots/tests/AppearanceRender.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/annots/tests/AnnotTestDoubles.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"

namespace {

// Serialises engine objects as PDF text; streams, references and writer-held objects become
// objects of the fixture, numbered from next on.
class FixtureWriter {
public:
  // Keeps plain pointers, so the fixture, the source table and the layer must outlive the writer.
  FixtureWriter(PdfFixture* pdf, int next, CrossRefTable* source, FakeUpdateLayer* layer)
      : pdf(pdf), next(next), source(source), layer(layer) {}

  std::string value(const PdfObject& o, int depth = 0) {
    // Depth grows through containers, references and streams alike, so a nest or chain deeper than
    // 32 ends in null instead of using up the stack.
    if (depth > 32) return "null";
    switch (o.type) {
      case pdfBoolean:
        return o.getBool() ? "true" : "false";
      case pdfInteger:
        return std::to_string(o.getInt());
      case pdfReal:
        return number(o.getReal());
      case pdfString: {
        // Hex needs no escaping, and going by length keeps zero bytes inside the string.
        std::string s = "<";
        char hex[3];
        for (int i = 0; i < o.getString()->length; ++i) {
          snprintf(hex, sizeof hex, "%02x", (unsigned char)o.getString()->data[i]);
          s += hex;
        }
        return s + ">";
      }
      case pdfName:
        return name(o.getName());
      case pdfArray: {
        std::string s = "[";
        PdfArray* a = o.getArray();
        for (int i = 0; i < a->getLength(); ++i) {
          PdfObject item;
          // The raw item keeps a reference as a reference, so its target becomes an object of its
          // own and is not copied into the array.
          a->getRaw(i, &item);
          s += (i ? " " : "") + value(item, depth + 1);
          item.release();
        }
        return s + "]";
      }
      case pdfDictionary:
        return dict(o.getDict(), depth);
      case pdfStream:
        return std::to_string(stream(o, depth)) + " 0 R";
      case pdfRef: {
        // Object number in the upper half and generation in the lower: 5 2 R gives 5 * 2^32 + 2.
        // The unsigned cast stops a negative generation from spreading its sign into the upper
        // half.
        long long key = ((long long)o.getRefNum() << 32) | (unsigned)o.getRefGen();
        auto it = refs.find(key);
        if (it != refs.end()) return std::to_string(it->second) + " 0 R";
        int num = next++;
        // Entered before the target is written, so a target that leads back to itself finds its
        // number here instead of being copied without end.
        refs[key] = num;
        PdfObject target;
        PdfObject copy;
        o.copyTo(&copy);
        copy.fetch(source, &target);
        copy.release();
        object(num, target, depth);
        target.release();
        return std::to_string(num) + " 0 R";
      }
      // Held objects are not entered in refs, so each mention is written as a new object. A
      // removed one yields an empty value, which comes out as null.
      case pdfXPDObj: {
        int num = next++;
        PdfObject target = layer->heldValue(o);
        object(num, target, depth);
        target.release();
        return std::to_string(num) + " 0 R";
      }
      default:
        return "null";
    }
  }

  // The object (a stream becomes a stream object) under num.
  void object(int num, const PdfObject& o, int depth) {
    // PDF allows streams only as indirect objects, so they cannot go through value, which would
    // put this one under a second number.
    if (o.isStream()) {
      streamAs(num, o, depth);
    } else {
      pdf->object(num, value(o, depth + 1));
    }
  }

  int stream(const PdfObject& o, int depth) {
    // The number is taken first because the stream's dictionary may claim further ones while it is
    // written.
    int num = next++;
    streamAs(num, o, depth);
    return num;
  }

  PdfFixture* pdf;
  int next;

private:
  CrossRefTable* source;
  FakeUpdateLayer* layer;
  std::map<long long, int> refs;

  static std::string number(double v) {
    char buf[64];
    // Fixed notation, since PDF numbers have no exponent. Trailing zeros are then cut: 0.500000
    // gives 0.5, 12.000000 gives 12, and a tiny negative value that ends as -0 gives 0.
    snprintf(buf, sizeof buf, "%.6f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
  }

  static std::string name(const char* n) {
    std::string s = "/";
    char hex[4];
    for (const unsigned char* p = (const unsigned char*)n; *p; ++p) {
      // White space, delimiters, the number sign and bytes outside printable ASCII are written as
      // a number sign and two hex digits, so "A B" becomes /A#20B.
      if (*p <= ' ' || *p >= 127 || strchr("#()<>[]{}/%", *p)) {
        snprintf(hex, sizeof hex, "#%02x", *p);
        s += hex;
      } else {
        s += (char)*p;
      }
    }
    return s;
  }

  std::string dict(PdfDict* d, int depth, bool skipStreamKeys = false) {
    std::string s = "<<";
    for (int i = 0; i < d->getLength(); ++i) {
      const char* key = d->getKey(i);
      // The data is written decoded, so the old filter and length entries would no longer describe
      // it.
      if (skipStreamKeys &&
          (!strcmp(key, "Length") || !strcmp(key, "Filter") || !strcmp(key, "DecodeParms"))) {
        continue;
      }
      PdfObject item;
      d->getValueRaw(i, &item);
      s += " " + name(key) + " " + value(item, depth + 1);
      item.release();
    }
    return s + " >>";
  }

  void streamAs(int num, const PdfObject& o, int depth) {
    std::string data = streamObjectText(o);
    PdfDict* d = o.getStream()->getDictionary();
    std::string entries = d ? dict(d, depth, true) : "<< >>";
    // "<< /A 1 >>" has 10 characters, and the 6 from the third on leave " /A 1 ". The shortest
    // text, "<< >>", leaves one space.
    entries = entries.substr(2, entries.size() - 4);  // without << >>
    pdf->stream(num, entries, data);
  }
};

// Reads a binary grey PGM with one byte per pixel. It answers false for another format, an
// incomplete header or a raster that is cut short.
bool readPnm(const std::string& bytes, int* w, int* h, std::vector<unsigned char>* gray) {
  std::istringstream in(bytes);
  std::string magic;
  in >> magic;
  if (magic != "P5") return false;
  int values[3], got = 0;
  while (got < 3 && in) {
    in >> std::ws;
    // Comment lines may stand between the header's numbers and do not count as one of the three.
    if (in.peek() == '#') {
      std::string comment;
      std::getline(in, comment);
      continue;
    }
    in >> values[got++];
  }
  if (got < 3 || values[2] != 255) return false;
  in.get();  // the one white-space byte before the raster
  *w = values[0];
  *h = values[1];
  size_t at = (size_t)in.tellg();
  // Checked before copying, so a header that promises more pixels than there are bytes is refused.
  if (at + (size_t)*w * *h > bytes.size()) return false;
  gray->assign(bytes.begin() + at, bytes.begin() + at + (size_t)*w * *h);
  return true;
}

// Lines of the peer's error output that say something about the file.
std::string relevant(const std::string& text) {
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line)) {
    // Progress lines and the note about missing ICC support concern the peer's run or its build,
    // not the file.
    if (line.empty() || line.rfind("page ", 0) == 0) continue;
    if (line.find("ICC support is not available") != std::string::npos) continue;
    out += line + "\n";
  }
  return out;
}

}  // namespace

std::string appearancePagesFixture(const std::vector<AppearancePage>& pages, CrossRefTable* source,
                                   FakeUpdateLayer* layer) {
  PdfFixture pdf;
  // Numbers start at 3 because 1 is the catalogue and 2 the page tree. Both are written last, once
  // the fields and pages they list are known.
  FixtureWriter writer(&pdf, 3, source, layer);
  std::string kids, fields;
  char buf[512];
  int fieldCount = 0;
  for (const AppearancePage& page : pages) {
    int pageNum = writer.next++;
    std::string annots;
    for (const PlacedAppearance& a : page.annots) {
      int annotNum = writer.next++;
      int ap = writer.stream(*a.appearance, 0);
      std::string field;
      if (a.subtype == "Widget") {
        // The peers draw only widgets that are fields of the form.
        field = " /FT /" + (a.fieldType.empty() ? std::string("Tx") : a.fieldType) + " /T (field" +
                std::to_string(++fieldCount) + ") /P " + std::to_string(pageNum) + " 0 R";
        fields += std::to_string(annotNum) + " 0 R ";
      }
      // /F 4 is the Print flag of the annotation.
      snprintf(buf, sizeof buf,
               "<< /Type /Annot /Subtype /%s /Rect [%.4f %.4f %.4f %.4f] /F 4 /AP << /N %d 0 R >>%s >>",
               a.subtype.c_str(), a.rect[0], a.rect[1], a.rect[2], a.rect[3], ap, field.c_str());
      pdf.object(annotNum, buf);
      annots += std::to_string(annotNum) + " 0 R ";
    }
    // The text stops inside the /Annots array, and the references and closing brackets are added
    // below, so their number is not bounded by the buffer.
    snprintf(buf, sizeof buf, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %g %g] /Rotate %d /Annots [",
             page.w, page.h, page.rotate);
    pdf.object(pageNum, buf + annots + "] >>");
    kids += std::to_string(pageNum) + " 0 R ";
  }
  pdf.object(1, fields.empty()
                    ? "<< /Type /Catalog /Pages 2 0 R >>"
                    : "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + fields + "] >> >>");
  pdf.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  return pdf.finishClassic("/Root 1 0 R");
}

std::string appearanceFixture(const PdfObject& appearance, const char* subtype, const double rect[4],
                              double w, double h, int rotate, CrossRefTable* source, FakeUpdateLayer* layer,
                              const char* fieldType) {
  AppearancePage page{w, h, rotate, {}};
  page.annots.push_back({&appearance, subtype, {rect[0], rect[1], rect[2], rect[3]}, fieldType});
  return appearancePagesFixture({page}, source, layer);
}

// ran stays false when the peer fails or its raster cannot be read, and inked stays false for a
// page without dark pixels, so a caller can tell the two apart.
InkBox peerInkBox(const std::string& pdf, const std::string& peer, int dpi) {
  InkBox box;
  TestTempDir dir;
  std::string in = dir.write("in.pdf", pdf), out = dir.path("out.pgm"), err = dir.path("err.txt");
  std::string r = std::to_string(dpi);
  std::string command;
  if (peer == "mutool") {
    command = "mutool draw -r " + r + " -c gray -F pgm -o " + shellQuote(out) + " " + shellQuote(in) + " 1";
  } else {
    command = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pgmraw -r" + r + " -sOutputFile=" + shellQuote(out) +
              " " + shellQuote(in);
  }
  std::string said;
  // Standard output is sent to where the errors already go, so err.txt collects both. With the
  // redirections the other way round, standard output would miss the file.
  int status = runCommandStatus(command + " 2>" + shellQuote(err) + " 1>&2", nullptr);
  said = readWholeFile(err);
  box.messages = relevant(said);
  if (status != 0) {
    box.messages += "exit status " + std::to_string(status) + "\n";
    return box;
  }
  int w, h;
  std::vector<unsigned char> gray;
  if (!readPnm(readWholeFile(out), &w, &h, &gray)) return box;
  box.ran = true;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Only pixels darker than 200 are ink. A pale fill such as grey 0.9, about 230, is treated
      // like the paper.
      if (gray[(size_t)y * w + x] >= 200) continue;
      if (!box.inked) {
        box.x0 = box.x1 = x;
        box.y0 = box.y1 = y;
        box.inked = true;
      }
      if (x < box.x0) box.x0 = x;
      if (x > box.x1) box.x1 = x;
      if (y < box.y0) box.y0 = y;
      if (y > box.y1) box.y1 = y;
    }
  }
  return box;
}

// Draws at a low resolution and throws the result away, since only the peer's words and exit
// status are wanted. No page is picked, so all pages of the fixture are drawn.
std::string peerMessages(const std::string& pdf, const std::string& peer) {
  TestTempDir dir;
  std::string in = dir.write("in.pdf", pdf), err = dir.path("err.txt");
  std::string command = peer == "mutool"
                            ? "mutool draw -r 36 -c gray -F pgm -o /dev/null " + shellQuote(in)
                            : "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=nullpage -r36 " + shellQuote(in);
  int status = runCommandStatus(command + " 2>" + shellQuote(err) + " 1>&2", nullptr);
  std::string messages = relevant(readWholeFile(err));
  if (status != 0) messages += "exit status " + std::to_string(status) + "\n";
  return messages;
}

// Turns a rectangle in points, with y upwards, into pixels with y downwards. [20 20 120 80] on a
// page 200 high at 144 dpi with slack 2 gives x from 38 to 242 and y from 238 to 362. The corners
// may come in either order.
InkBox expectedBox(const double rect[4], double h, int dpi, int slack) {
  double s = dpi / 72.0;
  InkBox b;
  b.ran = b.inked = true;
  b.x0 = (int)std::floor(std::fmin(rect[0], rect[2]) * s) - slack;
  b.x1 = (int)std::ceil(std::fmax(rect[0], rect[2]) * s) + slack;
  b.y0 = (int)std::floor((h - std::fmax(rect[1], rect[3])) * s) - slack;
  b.y1 = (int)std::ceil((h - std::fmin(rect[1], rect[3])) * s) + slack;
  return b;
}

// A page without ink is not inside, so an empty drawing fails the check.
bool inside(const InkBox& ink, const InkBox& box) {
  return ink.inked && ink.x0 >= box.x0 && ink.x1 <= box.x1 && ink.y0 >= box.y0 && ink.y1 <= box.y1;
}
