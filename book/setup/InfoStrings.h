// The document-information answers that are not entries of a dictionary: the placeholders
// of the properties dialog, and the copy of an answer into the caller's buffer.
#pragma once

#include <string>

namespace kv::book {

// "_FILE_LENGTH_": the length in decimal (64-bit); "_FILE_PATH_": the file path of a local
// document (sourcePath empty), empty for a downloaded or stream-opened one; other names (the
// comparison is exact) and unusable documents: empty.
std::wstring InfoPlaceholder(const char* name, bool usable, long long fileLength,
                             const std::wstring& sourcePath, const std::wstring& filePath);
// With a buffer of capacity above 0: at most capacity - 1 characters and the terminator, 0.
// With a buffer and no capacity: nothing written, 0. Without a buffer: the answer's length.
int CopyInfoAnswer(const std::wstring& answer, wchar_t* buffer, int capacity);

}  // namespace kv::book
