// An FDF export that the system stops halfway (a file-size limit in a child process): saveAs
// answers 10 and an existing file keeps its bytes.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestTempDir.h"
#include "writer/exchange/XQzFDFWriter.h"
#include "writer/fullsave/tests/FileSizeLimit.h"

TEST(XQzFDFWriter, AFailedWriteAnswersTenAndKeepsTheOldFile) {
  TestTempDir dir;
  const std::string target = dir.write("old.fdf", "old export");
  // A value longer than the limit.
  const std::wstring value(100000, L'v');
  EXPECT_EQ(underFileSizeLimit([&] {
              XQzFDFWriter writer(nullptr);
              writer.setFieldValue(L"long", value.c_str());
              return writer.saveAs(target.c_str());
            }),
            10);
  EXPECT_EQ(readWholeFile(target), "old export");
  EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"old.fdf"});
}
