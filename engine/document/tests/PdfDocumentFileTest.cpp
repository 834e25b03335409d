// The document's file after opening: an update written back into it, and a switch to a copy
// saved under another name, after which every read goes to the copy.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/content/device/RecordingOutputDev.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/stream/BaseStream.h"
#include "engine/core/stream/MemStream.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/render/PageRender.h"
#include "tests/support/DocumentTestSupport.h"

namespace {

// Two pages, each drawing its own rectangle; prefix goes before the header.
std::string twoPages(const std::string& prefix = "") {
  return makePdf(
      {"<< /Type /Catalog /Pages 2 0 R >>",
       "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 200 100] >>",
       "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>", "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>",
       streamObject("1 0 0 rg 10 10 50 50 re f\n"), streamObject("0 0 1 rg 20 30 40 10 re f\n")},
      prefix);
}

std::string traceOf(PdfDocument* doc, int page) {
  RecordingOutputDev device;
  renderPage(doc, page, &device, PageRenderParams(), nullptr);
  return device.getText();
}

// The trace of a page of a file, read by a document of its own.
std::string traceOfFile(const std::string& path, int page) {
  PdfDocument doc(new ByteString(path.c_str()), nullptr);
  EXPECT_TRUE(doc.isOk());
  return traceOf(&doc, page);
}

class DocumentFileTest : public testing::Test {
protected:
  void SetUp() override {
    createRefCountLock();
    errorCallback = quiet;
  }
  void TearDown() override { errorCallback = nullptr; }
  static void quiet(void*, int, int, const char*) {}

  std::unique_ptr<PdfDocument> open(const std::string& path) {
    std::unique_ptr<PdfDocument> doc(new PdfDocument(new ByteString(path.c_str()), nullptr));
    EXPECT_TRUE(doc->isOk());
    return doc;
  }
  TestTempDir dir;
};

struct Update {
  std::string text;
  MemStream stream;
  explicit Update(const std::string& t) : text(t), stream((char*)text.data(), 0, (int)text.size(), nullptr) {}
};

TEST_F(DocumentFileTest, WriteBackReplacesTheFileFromThePositionAndKeepsReading) {
  std::string data = twoPages();
  std::string path = dir.write("doc.pdf", data);
  auto doc = open(path);
  std::string page2 = traceOf(doc.get(), 2);
  Update tail("% kept notes\n");
  // Written at the end, then over its own earlier bytes: the file is cut after the update.
  ASSERT_EQ(doc->writeBack((int)data.size(), &tail.stream), 0);
  Update shorter("% notes\n");
  ASSERT_EQ(doc->writeBack((int)data.size(), &shorter.stream), 0);
  EXPECT_EQ(readWholeFile(path), data + "% notes\n");
  EXPECT_EQ(traceOf(doc.get(), 2), page2);
  EXPECT_EQ(traceOf(doc.get(), 1), traceOfFile(path, 1));
}

TEST_F(DocumentFileTest, FailedWriteBackLeavesTheFile) {
  std::string data = twoPages();
  std::string path = dir.write("doc.pdf", data);
  auto doc = open(path);
  Update update("% update\n");
  struct Case {
    const char* what;
    int position;
    Stream* update;
  } cases[] = {
      {"beyond the end", (int)data.size() + 1, &update.stream},
      {"negative", -1, &update.stream},
      {"no update", 0, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(doc->writeBack(c.position, c.update), 1) << c.what;
    EXPECT_EQ(readWholeFile(path), data) << c.what;
  }
  // A document read from memory has no file to write into.
  PdfDocument remote(new RemoteTestStream(data), nullptr);
  ASSERT_TRUE(remote.isOk());
  EXPECT_EQ(remote.writeBack((int)data.size(), &update.stream), 1);
}

TEST_F(DocumentFileTest, ReopenAsLeavesTheDocumentWhenNothingIsToChange) {
  std::string path = dir.write("Book.pdf", twoPages());
  auto doc = open(path);
  std::string otherCase = dir.path("BOOK.PDF");
  std::string missing = dir.path("missing.pdf");
  struct Case {
    const char* path;
    int result;
  } cases[] = {
      {nullptr, 0},
      {"", 0},
      {otherCase.c_str(), 0},  // the same file to the systems the viewer runs on
      {missing.c_str(), 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(doc->reopenAs(c.path), c.result) << (c.path ? c.path : "null");
    EXPECT_EQ(std::string(doc->getFileName()->data), path);
  }
  EXPECT_EQ(traceOf(doc.get(), 2), traceOfFile(path, 2));
}

// The original is emptied after the switch, so a read that still went to it would find nothing.
TEST_F(DocumentFileTest, ReopenAsReadsEverythingFromTheCopy) {
  struct Case {
    const char* what;
    std::string original;  // the bytes the document was opened from
    std::string copy;      // the bytes saved under the new name
    bool remote;           // opened from a memory stream standing in for a download
  } cases[] = {
      {"file", twoPages(), twoPages(), false},
      // A copy saved from the stream starts at the header; the offsets still count from it.
      {"bytes before the header, copy from the header", twoPages(std::string(100, ' ')), twoPages(), false},
      {"bytes before the header, whole copy", twoPages(std::string(100, ' ')),
       twoPages(std::string(100, ' ')), false},
      {"remote", twoPages(), twoPages(), true},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string original = dir.write("original" + std::to_string(k) + ".pdf", c.original);
    std::string copy = dir.write("copy" + std::to_string(k) + ".pdf", c.copy);
    ++k;
    std::unique_ptr<PdfDocument> doc;
    if (c.remote) {
      doc.reset(new PdfDocument(new RemoteTestStream(c.original), nullptr));
      ASSERT_TRUE(doc->isOk());
    } else {
      doc = open(original);
    }
    std::string page1 = traceOf(doc.get(), 1);
    ASSERT_EQ(doc->reopenAs(copy.c_str()), 0);
    writeWholeFile(original, "");
    EXPECT_EQ(std::string(doc->getFileName()->data), copy);
    EXPECT_EQ(traceOf(doc.get(), 2), traceOfFile(copy, 2));
    EXPECT_EQ(traceOf(doc.get(), 1), page1);
    // Later updates go into the copy.
    Update update("% update\n");
    EXPECT_EQ(doc->writeBack((int)c.copy.size(), &update.stream), 0);
    EXPECT_EQ(readWholeFile(copy), c.copy + "% update\n");
    EXPECT_EQ(readWholeFile(original), "");
  }
}

}  // namespace
