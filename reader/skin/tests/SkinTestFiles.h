// What the skin tests share: folders of their own, files written and read whole, small BMP
// pictures and the names their contents give them, and the skin globals put back after a test.
#pragma once

#include <windows.h>

#include <string>

#include "platform/mfc/base/CString.h"

namespace skintest {

// A new empty folder under the temporary folder (removed with its files, not subfolders' files,
// by the destructor).
struct Folder {
  Folder();
  ~Folder();
  std::wstring path;
  std::wstring operator/(const std::wstring& name) const { return path + L"\\" + name; }
};

void WriteBytes(const std::wstring& path, const std::string& bytes);
std::string ReadBytes(const std::wstring& path);
bool Exists(const std::wstring& path);
// ASCII text of a wide one (test messages and names).
inline std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// A w x h 24-bit BMP whose pixels depend on seed, so that each seed gives other bytes.
std::string Bmp(int w, int h, int seed);
// The 32 upper-case digits of the digest of the bytes: the name a skin picture must have.
std::string DigestText(const std::string& bytes);
std::wstring DigestName(const std::string& bytes, const wchar_t* extension = L".bmp");

// Keeps the skin folder and file of the program and puts them back.
struct SkinGlobalsKept {
  SkinGlobalsKept();
  ~SkinGlobalsKept();
  CString folder, file;
};

}  // namespace skintest
