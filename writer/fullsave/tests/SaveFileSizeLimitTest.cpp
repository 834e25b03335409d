// Saves that the system stops halfway (a file-size limit, set in a child process so that the
// test program itself is not limited): a full save answers 10 and leaves the old file as it
// was; an incremental save answers 0 with the file error set and leaves the book as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfDocument.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"
#include "writer/fullsave/tests/FileSizeLimit.h"
#include "writer/fullsave/XTavroWriter.h"
#include "writer/update/tests/UpdateTestSupport.h"

namespace {

// A page whose content stream is 200,000 bytes: any copy of it passes the limit.
std::string largePage() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>");
  f.stream(4, "", std::string(200000, 'x'));
  return f.finishClassic("/Root 1 0 R");
}

}  // namespace

TEST(XTavroWriter, AFileSizeLimitFailsTheSaveAndKeepsTheOldFile) {
  TestTempDir dir;
  std::string source = dir.write("source.pdf", largePage());
  std::string old(5000, 'o');
  std::string target = dir.write("target.pdf", old);
  EXPECT_EQ(underFileSizeLimit([&] {
              XTavroWriter w;
              int r = w.open(new PdfDocument(new ByteString(source.c_str()), nullptr));
              return r == 0 ? w.writeToFile(target.c_str()) : r;
            }),
            10);
  EXPECT_EQ(readWholeFile(target), old);
  EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"source.pdf", "target.pdf"}));
}

TEST(UpdateHistory, AFileSizeLimitFailsTheSaveAndKeepsTheBook) {
  TestTempDir dir;
  std::string book = dir.write("book.pdf", largePage());
  std::string source = readWholeFile(book);
  EXPECT_EQ(underFileSizeLimit([&] {
              EditSession s(book);
              bool appended = s.append(1, "0 0 1 rg 1 1 5 5 re f") != nullptr;
              lastFileError = 0;
              int saved = s.updater->saveUpdateInfo(nullptr, 1);
              return appended && saved == 0 && lastFileError != 0 ? 0 : 1;
            }),
            0);
  EXPECT_EQ(readWholeFile(book), source);
  EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"book.pdf"});
}
