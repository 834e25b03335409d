/*
 * Checks the path of an error message from reportError or fatalError to the installed callback.
 * The callback and its context are globals: the fixture installs a collector before each test and
 * removes it afterwards, and the tests look at what was collected. The fatal case ends the
 * process, so it runs in a child process and is judged by exit code and stderr.
 */
#include "engine/core/base/ErrorReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/base/Memory.h"

namespace {
struct Report {
  int category;
  int position;
  std::string text;
};

std::vector<Report> reports;

void collect(void* context, int category, int position, const char* text) {
  // The context must arrive unchanged; here it is the address of the list itself.
  EXPECT_EQ(context, &reports);
  reports.push_back({category, position, text});
}

class ErrorReportTest : public ::testing::Test {
protected:
  void SetUp() override {
    reports.clear();
    errorCallback = collect;
    errorCallbackContext = &reports;
  }
  void TearDown() override {
    errorCallback = nullptr;
    errorCallbackContext = nullptr;
  }
};
}  // namespace

TEST_F(ErrorReportTest, PassesCategoryPositionAndFormattedText) {
  reportError(errSyntaxError, 1234, "Bad object {0:d} ({1:s})", 7, "xref");
  // A null string argument prints as nothing, and position -1 is handed on as it is.
  reportError(errIOError, -1, "Could not open '{0:t}'", nullptr);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].category, 1);
  EXPECT_EQ(reports[0].position, 1234);
  EXPECT_EQ(reports[0].text, "Bad object 7 (xref)");
  EXPECT_EQ(reports[1].category, 4);
  EXPECT_EQ(reports[1].position, -1);
  EXPECT_EQ(reports[1].text, "Could not open ''");
}

TEST_F(ErrorReportTest, WithoutCallbackNothingHappens) {
  // Switches off the collector that SetUp installed; the message must then be dropped without a
  // crash.
  errorCallback = nullptr;
  reportError(errSyntaxWarning, 0, "ignored {0:s}", "text");
  EXPECT_TRUE(reports.empty());
}

TEST(ErrorCategoryTest, Names) {
  const char* expected[] = {"Syntax Warning",        "Syntax Error",  "Config Error",
                            "Command Line Error",    "I/O Error",     "Permission Error",
                            "Unimplemented Feature", "Internal Error"};
  // The category number is the index in this list; numbers outside 0 to 7 give an empty text, not
  // null.
  for (int i = 0; i < 8; ++i) EXPECT_STREQ(errorCategoryName(i), expected[i]);
  EXPECT_STREQ(errorCategoryName(8), "");
  EXPECT_STREQ(errorCategoryName(-1), "");
}

namespace {
void printReport(void*, int category, int position, const char* text) {
  // Writes to stderr because that is the stream a death test matches.
  fprintf(stderr, "callback:%d:%d:%s\n", category, position, text);
}
}  // namespace

TEST(FatalErrorDeathTest, ReportsAsInternalErrorPrintsAndExits) {
  // In this style the child starts the test program afresh and runs this test from its beginning,
  // so the callback set below is installed there too.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  errorCallback = printReport;
  // The braces must survive: the message is passed on as text, not as a format.
  EXPECT_EXIT(fatalError("broken {0:d} state"), ::testing::ExitedWithCode(1),
              "callback:7:-1:broken \\{0:d\\} state\nbroken \\{0:d\\} state");
  errorCallback = nullptr;
}
