// The engine's side of the application's password dialog.
#include "engine/core/security/PasswordPrompt.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/security/tests/FakePasswordPrompt.h"

namespace {

// A dialog that fills the whole buffer and forgets the terminating NUL.
class OverlongPrompt : public PasswordPrompt {
public:
  // All bufferSize bytes become 'x', so a NUL found in the buffer afterwards was put there by
  // PromptDocumentPassword.
  bool promptDocumentPassword(char* buffer, SecurityHandler*) override {
    memset(buffer, 'x', PasswordPrompt::bufferSize);
    return true;
  }
};

TEST(PasswordPromptTest, AnswerIsAlwaysATerminatedTextOfAtMost127Bytes) {
  OverlongPrompt prompt;
  PasswordPrompt* previous = PasswordPrompt::install(&prompt);
  char buffer[PasswordPrompt::bufferSize + 1];
  // A guard byte just past the bufferSize bytes: a terminator written at that index, rather than
  // inside the buffer, would overwrite the 'y'.
  buffer[PasswordPrompt::bufferSize] = 'y';
  EXPECT_TRUE(PromptDocumentPassword(buffer, nullptr));
  EXPECT_EQ(strlen(buffer), 127u);
  EXPECT_EQ(buffer[PasswordPrompt::bufferSize], 'y');
  // install hands back the prompt it replaces, so this line restores the earlier one and also
  // shows that the test's prompt was still in place.
  EXPECT_EQ(PasswordPrompt::install(previous), &prompt);
}

TEST(PasswordPromptTest, CancelLeavesTheBufferAndNoPromptMeansCancel) {
  char buffer[PasswordPrompt::bufferSize] = "unchanged";
  EXPECT_FALSE(PromptDocumentPassword(buffer, nullptr));
  {
    FakePasswordPrompt prompt({FakePasswordPrompt::cancel()});
    EXPECT_FALSE(PromptDocumentPassword(buffer, nullptr));
    EXPECT_EQ(prompt.calls, 1);
  }
  EXPECT_STREQ(buffer, "unchanged");
  EXPECT_EQ(PasswordPrompt::installed(), nullptr);
}

}  // namespace
