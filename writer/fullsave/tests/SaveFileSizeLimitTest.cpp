// A save that the system stops halfway (a file-size limit, set in a child process so that the
// test program itself is not limited) answers 10 and leaves the old file as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfDocument.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"
#include "writer/fullsave/XTavroWriter.h"

TEST(XTavroWriter, AFileSizeLimitFailsTheSaveAndKeepsTheOldFile) {
  TestTempDir dir;
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>");
  f.stream(4, "", std::string(200000, 'x'));
  std::string source = dir.write("source.pdf", f.finishClassic("/Root 1 0 R"));
  std::string old(5000, 'o');
  std::string target = dir.write("target.pdf", old);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails instead of ending the process
    struct rlimit limit = {65536, 65536};
    setrlimit(RLIMIT_FSIZE, &limit);
    createRefCountLock();
    XTavroWriter w;
    int r = w.open(new PdfDocument(new ByteString(source.c_str()), nullptr));
    if (r == 0) r = w.writeToFile(target.c_str());
    _exit(r);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 10);
  EXPECT_EQ(readWholeFile(target), old);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"source.pdf", "target.pdf"}));
}
