// kvtool save FILE OUT [--password PW]: a full save of FILE to OUT with the writer; prints the
// time it took. The exit status is the writer's result code (0 success).
//
// kvtool save FILE OUT --incremental [--password PW] [edits]: FILE's edits saved as an
// incremental update with its history record (OUT may be FILE: the save in place). Edits, each
// as often as wanted:
//   --info KEY=TEXT                   a string in the Info dictionary (a new Info without one)
//   --append-content PAGE FILE        content appended to a page, kept apart from its own
//   --image PAGE X Y W H FILE         an image drawn in the box: a PBM (1-bit), PGM (grey), PPM
//                                     (RGB), PAM RGB_ALPHA (RGB with a soft mask) or JPEG file
// Exit status 0 on success, 1 when the save failed, 2 for bad arguments or edits.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/base/StringHashMap.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/PdfPageAttrs.h"
#include "platform/os/File.h"
#include "platform/os/TempFile.h"
#include "writer/encoders/CEncoder.h"
#include "writer/fullsave/XTavroWriter.h"
#include "writer/incremental/XTavroIncrementalWriter.h"
#include "writer/objects/XPDObj.h"
#include "writer/update/XPDUpdater.h"

namespace {

struct Edit {
  enum Kind { info, content, image } kind;
  std::string key, text, file;
  int page = 0;
  double box[4] = {0, 0, 0, 0};
};

bool readFile(const std::string& path, std::string* out) {
  int error = 0;
  FILE* f = osOpenFile(path.c_str(), "rb", &error);
  if (!f) return false;
  char buffer[65536];
  size_t n;
  out->clear();
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out->append(buffer, n);
  fclose(f);
  return true;
}

// An image file as addImage takes it: its size and depth, and where its samples start. The
// samples are read from the file in pieces while they are written, never held whole.
struct ImageData {
  int width = 0, height = 0, bits = 0;
  char kind = 0;  // '4' PBM, '5' PGM, '6' PPM, '7' PAM with alpha, 'J' JPEG
  long long start = 0;
  long long bytes = 0;  // of samples in the file
};

bool readImageHeader(const std::string& path, ImageData* image, std::string* why) {
  std::string data;
  int error = 0;
  FILE* f = osOpenFile(path.c_str(), "rb", &error);
  if (!f) {
    *why = "cannot read " + path;
    return false;
  }
  long long fileSize = 0;
  osFileStatus(path.c_str(), &fileSize, nullptr);
  // Headers are short; a JPEG's frame header may follow large tables and metadata.
  data.resize(1 << 20);
  data.resize(fread(&data[0], 1, data.size(), f));
  fclose(f);
  if (data.size() > 4 && (unsigned char)data[0] == 0xFF && (unsigned char)data[1] == 0xD8) {
    for (size_t i = 2; i + 9 < data.size();) {
      if ((unsigned char)data[i] != 0xFF) break;
      int marker = (unsigned char)data[i + 1];
      int length = ((unsigned char)data[i + 2] << 8) | (unsigned char)data[i + 3];
      if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
        image->height = ((unsigned char)data[i + 5] << 8) | (unsigned char)data[i + 6];
        image->width = ((unsigned char)data[i + 7] << 8) | (unsigned char)data[i + 8];
        image->bits = (unsigned char)data[i + 9] == 1 ? 8 : 24;
        image->kind = 'J';
        image->start = 0;
        image->bytes = fileSize;
        return image->width > 0 && image->height > 0;
      }
      i += 2 + (size_t)length;
    }
    *why = "no frame header in " + path;
    return false;
  }
  // Netpbm headers: magic, then numbers separated by white space and comments.
  if (data.size() < 3 || data[0] != 'P') {
    *why = path + " is no PBM, PGM, PPM, PAM or JPEG file";
    return false;
  }
  char kind = data[1];
  size_t at = 2;
  auto number = [&](long long* v) {
    while (at < data.size() && (isspace((unsigned char)data[at]) || data[at] == '#')) {
      if (data[at] == '#') {
        while (at < data.size() && data[at] != '\n') ++at;
      } else {
        ++at;
      }
    }
    if (at >= data.size() || !isdigit((unsigned char)data[at])) return false;
    *v = 0;
    while (at < data.size() && isdigit((unsigned char)data[at]) && *v < 1000000000)
      *v = *v * 10 + (data[at++] - '0');
    return true;
  };
  long long w = 0, h = 0, maxval = 1, depth = 0;
  if (kind == '7') {
    // PAM: WIDTH, HEIGHT, DEPTH, MAXVAL, TUPLTYPE lines up to ENDHDR.
    size_t end = data.find("ENDHDR\n");
    if (end == std::string::npos) {
      *why = "no PAM header end in " + path;
      return false;
    }
    std::string header = data.substr(0, end);
    auto field = [&](const char* name) {
      size_t p = header.find(std::string("\n") + name + " ");
      return p == std::string::npos ? -1LL : atoll(header.c_str() + p + strlen(name) + 2);
    };
    w = field("WIDTH"), h = field("HEIGHT"), depth = field("DEPTH"), maxval = field("MAXVAL");
    at = end + 7;
    if (depth != 4 || maxval != 255) {
      *why = "only 8-bit RGB_ALPHA PAM files are taken";
      return false;
    }
  } else if (kind == '4' || kind == '5' || kind == '6') {
    if (!number(&w) || !number(&h) || (kind != '4' && !number(&maxval))) {
      *why = "bad header in " + path;
      return false;
    }
    ++at;  // the single white-space character before the samples
    if (kind != '4' && maxval != 255) {
      *why = "only 8-bit samples are taken";
      return false;
    }
  } else {
    *why = path + " is no PBM, PGM, PPM, PAM or JPEG file";
    return false;
  }
  if (w < 1 || h < 1 || w > 1000000 || h > 1000000) {
    *why = "bad image size in " + path;
    return false;
  }
  image->width = (int)w;
  image->height = (int)h;
  image->kind = kind;
  image->bits = kind == '4' ? 1 : kind == '5' ? 8 : 24;
  image->start = (long long)at;
  long long pixels = w * h;
  image->bytes = kind == '4' ? (w + 7) / 8 * h : kind == '5' ? pixels : kind == '6' ? pixels * 3 : pixels * 4;
  if (fileSize - image->start < image->bytes) {
    *why = path + " ends inside its samples";
    return false;
  }
  return true;
}

// Writes the image's samples into chain: every byte, or of a PAM with alpha the colour
// (alpha false) or the alpha (alpha true) of each pixel. False when the file or the chain
// fails.
bool feedImage(const std::string& path, const ImageData& image, bool alpha, CEncoder* chain) {
  int error = 0;
  FILE* f = osOpenFile(path.c_str(), "rb", &error);
  if (!f) return false;
  bool ok = osSeekFile64(f, image.start);
  const size_t piece = 65536 * 4;  // whole pixels of four bytes
  std::vector<char> in(piece), out(piece);
  long long left = image.bytes;
  while (ok && left > 0) {
    size_t want = (size_t)std::min<long long>(left, (long long)piece);
    size_t got = fread(in.data(), 1, want, f);
    if (got != want) ok = false;
    if (!ok) break;
    left -= (long long)got;
    if (image.kind != '7') {
      ok = chain->write(in.data(), (int)got) == (int)got;
      continue;
    }
    size_t n = 0;
    for (size_t i = 0; i + 3 < got; i += 4) {
      if (alpha) {
        out[n++] = in[i + 3];
      } else {
        out[n++] = in[i], out[n++] = in[i + 1], out[n++] = in[i + 2];
      }
    }
    ok = chain->write(out.data(), (int)n) == (int)n;
  }
  fclose(f);
  return ok;
}

// The page's dictionary (as the document reads it now) and its reference.
bool fetchPage(PdfDocument* doc, int page, PdfObject* dict, PdfRef* ref) {
  PdfCatalog* catalog = doc->getCatalog();
  if (!catalog || page < 1 || page > doc->getNumPages()) return false;
  const PdfRef* r = catalog->getPageRef(page);
  if (!r || r->num <= 0) return false;
  *ref = *r;
  doc->getXRef()->fetch(r->num, r->gen, dict);
  return dict->isDict();
}

// Stores the page dictionary into the page's writer object.
bool storePage(XTavroWriter* writer, PdfRef ref, PdfObject* dict) {
  XPDObj* held = writer->getObject(ref.num, ref.gen);
  if (!held) return false;
  held->setValue(dict);
  return true;
}

bool addInfo(XPDUpdater* updater, const Edit& e) {
  ByteString text(e.text.data(), (int)e.text.size());
  return updater->setInfoEntry(e.key.c_str(), &text) != 0;
}

bool appendContent(XPDUpdater* updater, PdfDocument* doc, int page, const std::string& content) {
  PdfObject dict;
  PdfRef ref;
  if (!fetchPage(doc, page, &dict, &ref)) {
    dict.release();
    return false;
  }
  bool ok =
      updater->appendPageContent(page, dict.getDict(), new ByteString(content.data(), (int)content.size()));
  if (ok) ok = storePage(updater->writer, ref, &dict);
  dict.release();
  return ok;
}

Stream* finishImage(XPDUpdater* updater, CEncoder* chain, const std::string& path, const ImageData& image,
                    bool alpha) {
  if (!chain) return nullptr;
  if (!feedImage(path, image, alpha, chain)) {
    updater->abortStream(chain);
    return nullptr;
  }
  return updater->finishStream(chain);
}

bool addImageEdit(XPDUpdater* updater, PdfDocument* doc, const Edit& e, int serial, std::string* why) {
  ImageData image;
  if (!readImageHeader(e.file, &image, why)) return false;
  XTavroWriter* writer = updater->writer;
  int maskNum = 0;
  if (image.kind == '7') {
    Stream* mask = finishImage(updater, updater->addImage(image.width, image.height, 8, 0, nullptr, 0, 0),
                               e.file, image, true);
    if (!mask) return false;
    XPDObj* maskObj = writer->newObject();
    PdfObject v;
    maskObj->setValue(v.makeStream(mask));
    maskNum = maskObj->origNum;
  }
  Stream* s = finishImage(updater,
                          updater->addImage(image.width, image.height, image.bits, image.kind == 'J' ? 1 : 0,
                                            nullptr, 0, maskNum),
                          e.file, image, false);
  if (!s) {
    *why = "the image stream could not be made";
    return false;
  }
  XPDObj* imageObj = writer->newObject();
  PdfObject v;
  imageObj->setValue(v.makeStream(s));

  PdfObject dict;
  PdfRef ref;
  if (!fetchPage(doc, e.page, &dict, &ref)) {
    dict.release();
    *why = "no page " + std::to_string(e.page);
    return false;
  }
  // The page's own Resources, a copy of the inherited ones when it has none, with the image
  // added to a copy of its XObject dictionary.
  CrossRefTable* table = doc->getXRef();
  PdfObject resources, xobjects, fresh, freshX;
  dict.getDict()->lookup("Resources", &resources);
  if (!resources.isDict()) {
    resources.release();
    PdfPage* p = doc->getCatalog()->getPage(e.page);
    if (p && p->getResourceDict()) p->getResourceDict()->copyTo(&resources);
  }
  fresh.makeDict(table);
  freshX.makeDict(table);
  if (resources.isDict()) {
    PdfDict* r = resources.getDict();
    for (int i = 0; i < r->getLength(); ++i) {
      PdfObject item;
      r->getValueRaw(i, &item);
      fresh.getDict()->set(r->getKey(i), &item);
    }
    r->lookup("XObject", &xobjects);
  }
  if (xobjects.isDict()) {
    PdfDict* x = xobjects.getDict();
    for (int i = 0; i < x->getLength(); ++i) {
      PdfObject item;
      x->getValueRaw(i, &item);
      freshX.getDict()->set(x->getKey(i), &item);
    }
  }
  std::string name = "KvImage" + std::to_string(serial);
  PdfObject link;
  freshX.getDict()->set(name.c_str(), link.makeXPDObj(imageObj));
  fresh.getDict()->set("XObject", &freshX);
  dict.getDict()->set("Resources", &fresh);
  resources.release();
  xobjects.release();
  char content[256];
  snprintf(content, sizeof content, "q %g 0 0 %g %g %g cm /%s Do Q\n", e.box[2], e.box[3], e.box[0], e.box[1],
           name.c_str());
  bool ok = updater->appendPageContent(e.page, dict.getDict(), new ByteString(content)) != nullptr;
  if (ok) ok = storePage(writer, ref, &dict);
  dict.release();
  if (!ok) *why = "the page could not take the image";
  return ok;
}

int runIncrementalSave(const char* in, const char* outPath, const char* password,
                       const std::vector<Edit>& edits) {
  createRefCountLock();
  long long size = 0;
  if (!osFileStatus(in, &size, nullptr) || size > 0x7FFFFFFF) {
    fprintf(stderr, "kvtool: cannot read %s\n", in);
    return 1;
  }
  PdfOpenOptions options;
  options.password = password;
  PdfDocument* doc = new PdfDocument(new ByteString(in), options);
  XTavroIncrementalWriter writer((int)size);
  int result = writer.open(doc);  // the writer owns the document from here on
  if (result != 0) {
    fprintf(stderr, "kvtool: %s cannot be edited (%d)\n", in, result);
    return 1;
  }
  doc->getXRef()->writer = &writer;
  XPDUpdater updater(nullptr);
  updater.attachWriter(&writer, 0);
  int serial = 0;
  for (const Edit& e : edits) {
    std::string why;
    bool ok = false;
    if (e.kind == Edit::info) {
      ok = addInfo(&updater, e);
    } else if (e.kind == Edit::content) {
      std::string content;
      ok = readFile(e.file, &content) && appendContent(&updater, doc, e.page, content);
    } else {
      ok = addImageEdit(&updater, doc, e, ++serial, &why);
    }
    if (!ok) {
      fprintf(stderr, "kvtool: an edit failed%s%s\n", why.empty() ? "" : ": ", why.c_str());
      updater.detach();
      doc->getXRef()->writer = nullptr;
      return 2;
    }
  }
  auto start = std::chrono::steady_clock::now();
  int saved = updater.saveUpdateInfo(outPath, 1);
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  updater.detach();
  doc->getXRef()->writer = nullptr;
  if (!saved) {
    fprintf(stderr, "kvtool: incremental save of %s failed (system error %d)\n", in, lastFileError);
    return 1;
  }
  printf("save %.3f ms\n", ms);
  return 0;
}

}  // namespace

int runSave(int argc, char** argv) {
  const char* in = nullptr;
  const char* outPath = nullptr;
  const char* password = nullptr;
  bool incremental = false, bad = false;
  long long budget = 0;
  std::vector<Edit> edits;
  for (int i = 0; i < argc && !bad; ++i) {
    if (strcmp(argv[i], "--password") == 0 && i + 1 < argc) {
      password = argv[++i];
    } else if (strcmp(argv[i], "--object-budget") == 0 && i + 1 < argc) {
      budget = atoll(argv[++i]) << 20;
    } else if (strcmp(argv[i], "--incremental") == 0) {
      incremental = true;
    } else if (strcmp(argv[i], "--info") == 0 && i + 1 < argc) {
      const char* eq = strchr(argv[++i], '=');
      Edit e{Edit::info};
      bad = !eq || eq == argv[i];
      if (!bad) {
        e.key.assign(argv[i], (size_t)(eq - argv[i]));
        e.text = eq + 1;
      }
      edits.push_back(e);
    } else if (strcmp(argv[i], "--append-content") == 0 && i + 2 < argc) {
      Edit e{Edit::content};
      e.page = atoi(argv[++i]);
      e.file = argv[++i];
      edits.push_back(e);
    } else if (strcmp(argv[i], "--image") == 0 && i + 6 < argc) {
      Edit e{Edit::image};
      e.page = atoi(argv[++i]);
      for (double& v : e.box) v = atof(argv[++i]);
      e.file = argv[++i];
      edits.push_back(e);
    } else if (argv[i][0] == '-' && argv[i][1] == '-') {
      bad = true;
    } else if (!in) {
      in = argv[i];
    } else if (!outPath) {
      outPath = argv[i];
    } else {
      bad = true;
    }
  }
  if (bad || !in || !outPath || (!incremental && !edits.empty())) {
    fprintf(stderr,
            "usage: kvtool save FILE OUT [--password PW] [--object-budget MB]\n"
            "       kvtool save FILE OUT --incremental [--password PW] [--info KEY=TEXT]\n"
            "           [--append-content PAGE FILE] [--image PAGE X Y W H FILE]\n");
    return 2;
  }
  if (incremental) return runIncrementalSave(in, outPath, password, edits);
  auto start = std::chrono::steady_clock::now();
  createRefCountLock();
  PdfOpenOptions options;
  options.password = password;
  options.objectBudget = budget;
  PdfDocument* doc = new PdfDocument(new ByteString(in), options);
  XTavroWriter writer;
  int result = writer.open(doc);  // the writer owns the document from here on
  if (result == 0) result = writer.writeToFile(outPath);
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (result == 0) {
    printf("save %.3f ms\n", ms);
  } else {
    fprintf(stderr, "kvtool: save of %s failed with %d\n", in, result);
  }
  return result;
}
