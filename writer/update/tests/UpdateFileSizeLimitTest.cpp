// An incremental save that the system stops halfway (a file-size limit, set in a child process
// so that the test program itself is not limited) answers 0, sets the file error and leaves the
// book as it was, with no file beside it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "engine/core/base/EngineFiles.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"
#include "writer/update/tests/UpdateTestSupport.h"

TEST(UpdateHistory, AFileSizeLimitFailsTheSaveAndKeepsTheBook) {
  TestTempDir dir;
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>");
  f.stream(4, "", std::string(200000, ' '));
  std::string book = dir.write("book.pdf", f.finishClassic("/Root 1 0 R"));
  std::string source = readWholeFile(book);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails instead of ending the process
    struct rlimit limit = {65536, 65536};
    setrlimit(RLIMIT_FSIZE, &limit);
    EditSession s(book);
    bool appended = s.append(1, "0 0 1 rg 1 1 5 5 re f") != nullptr;
    lastFileError = 0;
    int saved = s.updater->saveUpdateInfo(nullptr, 1);
    _exit(appended && saved == 0 && lastFileError != 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readWholeFile(book), source);
  EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"book.pdf"});
}
