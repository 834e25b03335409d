// kvtool compose FILE OUT [--password PW] OPERATION...: page edits of FILE by the page
// composer, saved as an incremental update to OUT (which may be FILE), or the export of chosen
// pages into the new file OUT. Operations, in order:
//   --rotate N DEG       page N turned to DEG (brought to 0, 90, 180 or 270)
//   --delete N           page N removed
//   --blank N            a blank page after page N (0: first)
//   --move N M           page N behind page M (0: to the front)
//   --copy N M           a copy of page N behind page M
//   --insert M FILE [RANGES]  the pages of FILE (all, or RANGES) behind page M
//   --extract RANGES     the chosen pages into OUT (alone, no other operation)
// RANGES: integers separated by commas, read in pairs (first, last); a last of 0 means the
// last page. Prints the time taken. Exit status 0 on success, 1 when an operation or the save
// failed, 2 for bad arguments.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "platform/os/File.h"
#include "writer/compose/PageComposer.h"
#include "writer/incremental/XTavroIncrementalWriter.h"
#include "writer/update/XPDUpdater.h"

namespace {

struct Operation {
  std::string kind;
  int a = 0, b = 0;
  std::string file;
  std::vector<int> ranges;
};

bool isNumber(const char* s) {
  if (*s == '-' || *s == '+') ++s;
  if (!*s) return false;
  for (; *s; ++s) {
    if (*s < '0' || *s > '9') return false;
  }
  return true;
}

// "2,3,5,0": false unless every item is an integer.
bool parseRanges(const char* text, std::vector<int>* out) {
  std::string s(text);
  size_t at = 0;
  while (at <= s.size()) {
    size_t comma = s.find(',', at);
    std::string item = s.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    if (!isNumber(item.c_str()) || item.size() > 10) return false;
    out->push_back(atoi(item.c_str()));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return !out->empty();
}

bool parseInt(const char* text, int* out) {
  if (!isNumber(text) || strlen(text) > 10) return false;
  *out = atoi(text);
  return true;
}

int runOperation(PageComposer* composer, const Operation& op) {
  if (op.kind == "--rotate") return composer->rotatePage(op.a, op.b);
  if (op.kind == "--delete") return composer->deletePage(op.a);
  if (op.kind == "--blank") return composer->insertBlankPage(op.a);
  if (op.kind == "--move") return composer->movePage(op.a, op.b);
  if (op.kind == "--copy") return composer->copyPage(op.a, op.b);
  if (op.kind == "--insert")
    return composer->insertPagesFromFile(op.a, op.file.c_str(), op.ranges.empty() ? nullptr : &op.ranges);
  return 0;
}

}  // namespace

int runCompose(int argc, char** argv) {
  const char* in = nullptr;
  const char* outPath = nullptr;
  const char* password = nullptr;
  std::vector<Operation> ops;
  bool bad = false, extract = false;
  for (int i = 0; i < argc && !bad; ++i) {
    std::string arg = argv[i];
    Operation op;
    op.kind = arg;
    if (arg == "--password" && i + 1 < argc) {
      password = argv[++i];
      continue;
    }
    if ((arg == "--rotate" || arg == "--move" || arg == "--copy") && i + 2 < argc) {
      bad = !parseInt(argv[i + 1], &op.a) || !parseInt(argv[i + 2], &op.b);
      i += 2;
    } else if ((arg == "--delete" || arg == "--blank") && i + 1 < argc) {
      bad = !parseInt(argv[++i], &op.a);
    } else if (arg == "--insert" && i + 2 < argc) {
      bad = !parseInt(argv[i + 1], &op.a);
      op.file = argv[i + 2];
      i += 2;
      if (i + 1 < argc && argv[i + 1][0] != '-' && parseRanges(argv[i + 1], &op.ranges)) ++i;
    } else if (arg == "--extract" && i + 1 < argc) {
      bad = !parseRanges(argv[++i], &op.ranges);
      extract = true;
    } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
      bad = true;
    } else if (!in) {
      in = argv[i];
      continue;
    } else if (!outPath) {
      outPath = argv[i];
      continue;
    } else {
      bad = true;
    }
    ops.push_back(op);
  }
  if (bad || !in || !outPath || ops.empty() || (extract && ops.size() != 1)) {
    fprintf(stderr,
            "usage: kvtool compose FILE OUT [--password PW] [--rotate N DEG] [--delete N] [--blank N]\n"
            "           [--move N M] [--copy N M] [--insert M FILE [RANGES]]\n"
            "       kvtool compose FILE OUT [--password PW] --extract RANGES\n");
    return 2;
  }
  createRefCountLock();
  long long size = 0;
  if (!osFileStatus(in, &size, nullptr) || size > 0x7FFFFFFF) {
    fprintf(stderr, "kvtool: cannot read %s\n", in);
    return 1;
  }
  auto start = std::chrono::steady_clock::now();
  PdfOpenOptions options;
  options.password = password;
  PdfDocument* doc = new PdfDocument(new ByteString(in), options);
  XTavroIncrementalWriter writer((int)size);
  if (writer.open(doc) != 0) {  // the writer owns the document from here on
    fprintf(stderr, "kvtool: %s cannot be edited\n", in);
    return 1;
  }
  doc->getXRef()->writer = &writer;
  XPDUpdater updater(nullptr);
  updater.attachWriter(&writer, 0);
  int result = 0;
  {
    PageComposer composer(&updater, 0);
    if (extract) {
      if (!composer.extractPages(&ops[0].ranges, outPath)) {
        fprintf(stderr, "kvtool: the export failed\n");
        result = 1;
      }
    } else {
      for (const Operation& op : ops) {
        if (!runOperation(&composer, op)) {
          fprintf(stderr, "kvtool: %s failed\n", op.kind.c_str());
          result = 1;
          break;
        }
      }
      if (result == 0 && !updater.saveUpdateInfo(outPath, 1)) {
        fprintf(stderr, "kvtool: the save of %s failed\n", outPath);
        result = 1;
      }
    }
  }
  updater.detach();
  doc->getXRef()->writer = nullptr;
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (result == 0) printf("compose %.3f ms\n", ms);
  return result;
}
