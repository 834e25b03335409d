/*
 * Sets up the disk and global state that a skin test runs on and undoes it when the scope ends:
 * Folder clears its directory at both ends, and SkinGlobalsKept copies two globals and writes them
 * back. Bmp builds a whole picture in memory, WriteBytes stores it and DigestName derives a file
 * name from the bytes. A picture and its name match only if both calls get the same bytes.
 */
#include "reader/skin/tests/SkinTestFiles.h"

#include <cstdio>

#include "engine/core/crypto/QzEncLib.h"
#include "reader/skin/SkinFiles.h"

namespace skintest {

namespace {

// Empties each subfolder by recursion first, because RemoveDirectoryW takes only an empty folder.
// A missing folder gives no search handle and passes quietly.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found = {};
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(path);
      else
        DeleteFileW(path.c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

}  // namespace

Folder::Folder() {
  static int count = 0;
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  path = std::wstring(temp) + L"kvskin_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
         std::to_wstring(++count);
  // Process ids are reused, so a run that was cut short may have left a folder of this name
  // behind.
  RemoveTree(path);
  CreateDirectoryW(path.c_str(), nullptr);
}

Folder::~Folder() { RemoveTree(path); }

void WriteBytes(const std::wstring& path, const std::string& bytes) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

std::string ReadBytes(const std::wstring& path) {
  std::string bytes;
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return bytes;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  fclose(f);
  return bytes;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Bmp(int w, int h, int seed) {
  // BMP rows are padded to a multiple of four bytes: w = 30 needs 90 bytes and gets 92.
  const int stride = (w * 3 + 3) / 4 * 4;
  const int image = stride * h;
  std::string b(54 + image, '\0');
  // Writes the low n bytes of v, lowest first, the byte order of BMP header fields.
  auto put = [&](int at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = char(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, 54 + image, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, w, 4);
  put(22, h, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, image, 4);
  for (int i = 0; i < image; ++i) b[54 + i] = char((i * 37 + seed * 101) & 255);
  return b;
}

std::string DigestText(const std::string& bytes) {
  uint8_t digest[16];
  QzEncMd5Rounds5(reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size()), digest);
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (uint8_t d : digest) {
    text += digits[d >> 4];
    text += digits[d & 15];
  }
  return text;
}

std::wstring DigestName(const std::string& bytes, const wchar_t* extension) {
  const std::string text = DigestText(bytes);
  return std::wstring(text.begin(), text.end()) + extension;
}

SkinGlobalsKept::SkinGlobalsKept() : folder(gSkinFolder), file(gSkinFile) {}

SkinGlobalsKept::~SkinGlobalsKept() {
  gSkinFolder = folder;
  gSkinFile = file;
}

}  // namespace skintest
