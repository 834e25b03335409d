/*
 * Answers placeholder names from values the caller passes in and copies an answer into the
 * caller's buffer, keeping no state.
 */
#include "book/setup/InfoStrings.h"

#include <cstring>

namespace kv::book {

std::wstring InfoPlaceholder(const char* name, bool usable, long long fileLength,
                             const std::wstring& sourcePath, const std::wstring& filePath) {
  if (!usable || !name) return std::wstring();
  if (std::strcmp(name, "_FILE_LENGTH_") == 0) return std::to_wstring(fileLength);
  if (std::strcmp(name, "_FILE_PATH_") == 0) return sourcePath.empty() ? filePath : std::wstring();
  return std::wstring();
}

int CopyInfoAnswer(const std::wstring& answer, wchar_t* buffer, int capacity) {
  if (!buffer) return static_cast<int>(answer.size());
  if (capacity <= 0) return 0;
  // One place is held back for the terminator: capacity 4 takes at most three characters, capacity
  // 1 none.
  const size_t count = answer.size() < static_cast<size_t>(capacity - 1) ? answer.size() : capacity - 1;
  answer.copy(buffer, count);
  buffer[count] = L'\0';
  return 0;
}

}  // namespace kv::book
