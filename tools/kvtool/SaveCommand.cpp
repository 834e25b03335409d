// kvtool save FILE OUT [--password PW]: a full save of FILE to OUT with the writer; prints the
// time it took. The exit status is the writer's result code (0 success).
#include <chrono>
#include <cstdio>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfDocument.h"
#include "writer/fullsave/XTavroWriter.h"

int runSave(int argc, char** argv) {
  const char* in = nullptr;
  const char* outPath = nullptr;
  const char* password = nullptr;
  for (int i = 0; i < argc; ++i) {
    if (strcmp(argv[i], "--password") == 0 && i + 1 < argc) {
      password = argv[++i];
    } else if (!in) {
      in = argv[i];
    } else if (!outPath) {
      outPath = argv[i];
    } else {
      in = nullptr;
      break;
    }
  }
  if (!in || !outPath) {
    fprintf(stderr, "usage: kvtool save FILE OUT [--password PW]\n");
    return 2;
  }
  auto start = std::chrono::steady_clock::now();
  createRefCountLock();
  PdfOpenOptions options;
  options.password = password;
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
