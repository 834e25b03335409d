// A document opened for editing as the benchmarks of the annotation editor use it: the engine's
// document with the incremental writer beneath its table and the update layer over it.
#pragma once

#include <cstdio>
#include <string>

#include "engine/core/base/ByteString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "platform/os/Lock.h"
#include "writer/incremental/XTavroIncrementalWriter.h"
#include "writer/update/XPDUpdater.h"

struct BenchEditSession {
  PdfDocument* doc = nullptr;
  XTavroIncrementalWriter* writer = nullptr;
  XPDUpdater* updater = nullptr;
  OsLock lock;
};

// workPrefix: where the update layer keeps its working files. False when the file does not open.
inline bool openBenchEdit(const std::string& path, const char* workPrefix, BenchEditSession* o) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  fseek(f, 0, SEEK_END);
  const long length = ftell(f);
  fclose(f);
  o->doc = new PdfDocument(new ByteString(path.c_str()), nullptr);
  o->writer = new XTavroIncrementalWriter((int)length);
  if (o->writer->open(o->doc) != 0) return false;
  o->doc->getXRef()->writer = o->writer;
  ByteString prefix(workPrefix);
  o->updater = new XPDUpdater(&prefix);
  o->updater->attachWriter(o->writer, 0);
  o->doc->setLock(&o->lock);
  return true;
}

inline void closeBenchEdit(BenchEditSession* o) {
  o->updater->detach();
  delete o->updater;
  o->doc->setLock(nullptr);
  o->doc->getXRef()->writer = nullptr;
  delete o->writer;  // it closes the document
}
