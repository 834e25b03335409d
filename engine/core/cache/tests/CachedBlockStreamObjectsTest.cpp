// Every object of the corpus documents fetched through a block-cached stream of the remote
// kind (32 KB blocks, missing ranges from a logging fetch callback over the local file, as
// the HTTP stream downloads them) equals the object fetched through the plain file stream,
// stream data included; the cross-reference reader and the parser prefetch through it as they
// do for remote documents, and the log keeps the fetch rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/FileStream.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/stream/Stream.h"
#include "engine/core/cache/tests/BlockCacheTestSupport.h"
#include "engine/core/cache/tests/FakeRemote.h"
#include "tests/support/TestTempDir.h"

namespace {
const int kObjectsHttpBlock = 32768;

class RemoteDocumentStream : public CachedBlockStream {
public:
  using CachedBlockStream::CachedBlockStream;
  int getStreamKind() override { return streamKindHttp; }
  Stream* clone() override {
    PdfObject copy;
    dict.copyTo(&copy);
    return new RemoteDocumentStream(this, getStart(), false, getLength(), &copy);
  }
  BaseStream* makeSubStream(int start, bool limited, int length, PdfObject* subDict) override {
    return new RemoteDocumentStream(this, start, limited, length, subDict);
  }
};

// The object in PDF-like syntax; for a stream its dictionary and its raw bytes. The text is
// printed into scratch, one temporary file for all objects (a temporary file per object cost
// minutes under Wine over the whole corpus).
std::string describe(PdfObject* obj, FILE* f) {
  std::string text;
  if (!f) return "<no tmpfile>";
  rewind(f);
  obj->printTo(f);
  if (obj->isStream()) {
    PdfDict* dict = obj->getStream()->getDictionary();
    if (dict) {
      PdfObject view;  // borrows the dictionary for printing only
      view.type = pdfDictionary;
      view.dict = dict;
      view.printTo(f);
      view.type = pdfNone;
    }
  }
  long size = ftell(f);
  text.resize(size > 0 ? (size_t)size : 0);
  rewind(f);
  if (size > 0 && fread(&text[0], 1, (size_t)size, f) != (size_t)size) text = "<short read>";
  if (obj->isStream()) {
    BaseStream* raw = obj->getStream()->getBaseStream();
    raw->reset();
    char buffer[8192];
    for (int got; (got = raw->readBlock(buffer, (int)sizeof buffer)) > 0;) text.append(buffer, (size_t)got);
    raw->close();
  }
  return text;
}

CrossRefTable* openTable(BaseStream* stream) {
  CrossRefTable* table = new CrossRefTable(stream, false, nullptr);
  if (table->ok) return table;
  delete table;
  return new CrossRefTable(stream, true, nullptr);
}
}  // namespace

TEST(CachedBlockStreamObjectsCorpusTest, EveryObjectMatchesThePlainFile) {
  std::vector<std::string> files = corpusPdfFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus at '" << corpusPdfDir() << "'";
  TestTempDir dir;
  ErrorLog quiet;
  std::unique_ptr<FILE, int (*)(FILE*)> scratch(tmpfile(), fclose);
  int documents = 0;
  long long objects = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    FILE* f = fopen(file.c_str(), "rb");
    ASSERT_TRUE(f);
    std::unique_ptr<FileStream> plain(new FileStream(f, 0, false, 0, nullptr));
    std::unique_ptr<FakeRemote> remote(FakeRemote::overFile(file));
    std::string tempPath = dir.file("_tmp_remote");
    std::unique_ptr<RemoteDocumentStream> cached(new RemoteDocumentStream(
        remote->size(), tempPath.c_str(), nullptr, 1, 32, kObjectsHttpBlock, &FakeRemote::fetch));
    cached->userData = remote.get();
    {
      std::unique_ptr<CrossRefTable> fileTable(openTable(plain.get()));
      std::unique_ptr<CrossRefTable> remoteTable(openTable(cached.get()));
      ASSERT_EQ(remoteTable->ok, fileTable->ok);
      ASSERT_EQ(remoteTable->size, fileTable->size);
      if (fileTable->ok) {
        ++documents;
        for (int num = 0; num < fileTable->size; ++num) {
          CrossRefEntry* entry = fileTable->getEntry(num);
          if (!entry || entry->type == xrefEntryFree) continue;
          int gen = entry->type == xrefEntryUncompressed ? entry->gen : 0;
          PdfObject a, b;
          fileTable->fetch(num, gen, &a);
          remoteTable->fetch(num, gen, &b);
          std::string da = describe(&a, scratch.get()), db = describe(&b, scratch.get());
          a.release();
          b.release();
          ASSERT_TRUE(da == db) << "object " << num;
          ++objects;
        }
      }
    }
    EXPECT_EQ(checkFetchRules(remote->calls(), kObjectsHttpBlock, remote->size()), "");
    EXPECT_EQ(cached->getErrorCode(), 0);
    cached.reset();
    plain.reset();
    fclose(f);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(documents, 0);
  EXPECT_GT(objects, 0);
  EXPECT_EQ(countFiles(dir.path()), 0);
}
