#pragma once
// Shared by the fuzz targets that change a document: an incremental writer and an updater
// bound to the input's document, and the save that must give a file with the same pages.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/base/EnginePaths.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "fuzz/FuzzDocumentInput.h"
#include "writer/incremental/XTavroIncrementalWriter.h"
#include "writer/update/XPDUpdater.h"

class FuzzUpdateSession {
public:
  explicit FuzzUpdateSession(FuzzDocument& input)
      : doc_(input.document()), writer_(input.length()), updater_(nullptr) {
    if (writer_.open(&doc_) != 0) {
      writer_.detachDocument();  // the input owns its document
      return;
    }
    doc_.getXRef()->writer = &writer_;
    updater_.attachWriter(&writer_, 0);
    open_ = true;
  }
  ~FuzzUpdateSession() { end(); }
  FuzzUpdateSession(const FuzzUpdateSession&) = delete;
  FuzzUpdateSession& operator=(const FuzzUpdateSession&) = delete;

  bool ok() const { return open_; }
  XTavroIncrementalWriter& writer() { return writer_; }
  XPDUpdater& updater() { return updater_; }

  // Saves the update (in the updater's mode) to a temporary file named after the target and
  // reads it back: a saved file that does not open with its pages stops the run.
  void saveAndCheck(const char* target, int mode, int pages) {
    char name[96];
    snprintf(name, sizeof name, "/%s_%d.pdf", target, (int)getpid());
    const std::string path = std::string(tempDirPath[0] ? tempDirPath : "/tmp") + name;
    const int saved = updater_.saveUpdateInfo(path.c_str(), mode);
    end();
    if (!saved) {
      remove(path.c_str());
      return;
    }
    PdfDocument reopened(new ByteString(path.c_str()), nullptr);
    const bool same = reopened.isOk() && reopened.getNumPages() == pages;
    remove(path.c_str());
    if (!same) abort();
  }

private:
  void end() {
    if (!open_) return;
    open_ = false;
    updater_.detach();
    doc_.getXRef()->writer = nullptr;
    writer_.detachDocument();
  }

  PdfDocument& doc_;
  XTavroIncrementalWriter writer_;
  XPDUpdater updater_;
  bool open_ = false;
};
