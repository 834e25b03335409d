#include "engine/core/security/PasswordPrompt.h"

#include <atomic>

namespace {

std::atomic<PasswordPrompt*> installedPrompt{nullptr};

}  // namespace

PasswordPrompt* PasswordPrompt::install(PasswordPrompt* prompt) { return installedPrompt.exchange(prompt); }

PasswordPrompt* PasswordPrompt::installed() { return installedPrompt.load(); }

bool PromptDocumentPassword(char* buffer, SecurityHandler* handler) {
  PasswordPrompt* prompt = installedPrompt.load();
  if (!prompt || !buffer) return false;
  if (!prompt->promptDocumentPassword(buffer, handler)) return false;
  // Whatever the dialog did, the handler reads a terminated text of at most 127 bytes.
  buffer[PasswordPrompt::bufferSize - 1] = '\0';
  return true;
}
