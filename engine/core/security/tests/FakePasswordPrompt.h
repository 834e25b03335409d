#pragma once
// A password prompt that answers from a script and counts how often it was asked. It installs
// itself for its lifetime.
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/security/PasswordPrompt.h"

class FakePasswordPrompt : public PasswordPrompt {
public:
  // Each answer is a password, or cancel() to press Cancel; once the script runs out every
  // further prompt is cancelled.
  explicit FakePasswordPrompt(std::vector<std::string> script) : answers(std::move(script)) {
    previous = PasswordPrompt::install(this);
  }
  ~FakePasswordPrompt() override { PasswordPrompt::install(previous); }

  static std::string cancel() {
    return std::string(
        "\x01"
        "cancel",
        7);
  }

  bool promptDocumentPassword(char* buffer, SecurityHandler* handler) override {
    lastHandler = handler;
    size_t index = (size_t)calls++;
    if (index >= answers.size() || answers[index] == cancel()) return false;
    // Written as a dialog would: at most 127 bytes and a NUL.
    size_t n = answers[index].size() < 127 ? answers[index].size() : 127;
    memcpy(buffer, answers[index].data(), n);
    buffer[n] = '\0';
    return true;
  }

  int calls = 0;
  SecurityHandler* lastHandler = nullptr;

private:
  std::vector<std::string> answers;
  PasswordPrompt* previous;
};
