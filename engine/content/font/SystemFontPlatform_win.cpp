/*
 * Answers the font list's platform questions from Windows and adds the fonts named in the
 * registry. Font file names from the registry arrive in the ANSI code page and are turned into
 * UTF-8 before they become paths. scanRegistry appends to the list's entries and notes the folder
 * in scannedFolders, so a folder that was scanned to the end is not scanned twice.
 */
#include "engine/content/font/SystemFontPlatform.h"

#include <cstdint>
#include <cstring>

#include "engine/content/font/SystemFontEntry.h"
#include "engine/content/font/SystemFontList.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/base/StringHashMap.h"
#include "platform/os/OsVersion.h"

#include <windows.h>
#include <shlobj.h>

namespace {
// Registry value names and data are limited to this many bytes.
const DWORD registryTextLimit = 1023;

// The text must end with a zero right after its n bytes, since the comparison reads up to it. Case
// does not matter: "ARIAL.TTF" passes and "x.fon" does not.
bool endsWithFontExtension(const char* data, size_t n) {
  if (n < 4) return false;
  const char* ext = data + n - 4;
  return _stricmp(ext, ".otf") == 0 || _stricmp(ext, ".ttf") == 0 || _stricmp(ext, ".ttc") == 0;
}

bool isWin9x() { return osVersion().platformId == VER_PLATFORM_WIN32_WINDOWS; }

ByteString* ansiToUtf8(const char* text, int length) {
  int wide = MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
  // Empty text or a failed conversion gives the bytes back unchanged, so the result is never null.
  if (wide <= 0) return new ByteString(text, length);
  wchar_t* buffer = new wchar_t[wide];
  MultiByteToWideChar(CP_ACP, 0, text, length, buffer, wide);
  int bytes = WideCharToMultiByte(CP_UTF8, 0, buffer, wide, nullptr, 0, nullptr, nullptr);
  ByteString* out = new ByteString();
  if (bytes > 0) {
    char* utf8 = new char[bytes];
    WideCharToMultiByte(CP_UTF8, 0, buffer, wide, utf8, bytes, nullptr, nullptr);
    out->append(utf8, bytes);
    delete[] utf8;
  }
  delete[] buffer;
  return out;
}
}  // namespace

int systemDefaultLanguageId() { return GetSystemDefaultLangID(); }

ByteString* utf16NameToNarrow(const ByteString* name) {
  int units = (name->length - 2) / 2;
  if (units <= 0) return nullptr;
  wchar_t* wide = new wchar_t[units];
  for (int i = 0; i < units; ++i) {
    // The name is big-endian while wchar_t on Windows is little-endian, so each unit is put
    // together from its two bytes. The index starts at 2 to pass the mark.
    wide[i] = (wchar_t)(((unsigned char)name->data[2 + 2 * i] << 8) | (unsigned char)name->data[3 + 2 * i]);
  }
  ByteString* out = nullptr;
  int bytes = WideCharToMultiByte(CP_ACP, 0, wide, units, nullptr, 0, nullptr, nullptr);
  if (bytes > 0) {
    char* narrow = new char[bytes];
    WideCharToMultiByte(CP_ACP, 0, wide, units, narrow, bytes, nullptr, nullptr);
    out = new ByteString(narrow, bytes);
    delete[] narrow;
  }
  delete[] wide;
  return out;
}

ByteString* narrowNameToUtf8(const ByteString* name) {
  int wide = MultiByteToWideChar(CP_ACP, 0, name->data, name->length, nullptr, 0);
  // The limit counts UTF-16 units, not bytes: 259 units pass and 260 do not.
  if (wide >= 260) return nullptr;
  return ansiToUtf8(name->data, name->length);
}

ByteString* systemFontsFolder() {
  typedef BOOL(WINAPI * GetFolderFunc)(HWND, LPSTR, int, BOOL);
  HMODULE shell = LoadLibraryA("shell32.dll");
  if (!shell) return nullptr;
  ByteString* folder = nullptr;
  GetFolderFunc getFolder = (GetFolderFunc)(void*)GetProcAddress(shell, "SHGetSpecialFolderPathA");
  char path[MAX_PATH + 1] = {};
  // The path is copied into a string before the library is released; a failed call or an empty
  // path leaves the result null.
  if (getFolder && getFolder(nullptr, path, CSIDL_FONTS, FALSE) && path[0]) folder = new ByteString(path);
  FreeLibrary(shell);
  return folder;
}

void SystemFontList::scanRegistry(const ByteString* folder) {
  // The folder is marked only at the end of a scan, so when the key cannot be opened a later call
  // tries again.
  if (scannedFolders->lookup(folder)) return;
  const char* keyName = isWin9x() ? "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Fonts\\"
                                  : "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts\\";
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS, &key) !=
      ERROR_SUCCESS) {
    return;
  }
  char valueName[registryTextLimit + 1];
  char data[registryTextLimit + 1];
  for (DWORD index = 0;; ++index) {
    // RegEnumValueA overwrites both sizes with the lengths it found, so they must be reset for
    // each value. The limit is one less than the buffers to leave room for the closing zero.
    DWORD nameLength = registryTextLimit;
    DWORD dataLength = registryTextLimit;
    DWORD type = 0;
    LONG result = RegEnumValueA(key, index, valueName, &nameLength, nullptr, &type, (BYTE*)data, &dataLength);
    // A value too long for the buffers is skipped; only the end of the list stops the scan.
    if (result == ERROR_MORE_DATA) continue;
    if (result != ERROR_SUCCESS) break;
    if (type != REG_SZ || nameLength < 1 || nameLength > registryTextLimit || dataLength < 1 ||
        dataLength > registryTextLimit) {
      continue;
    }
    // Registry text need not end with a zero, so one is added; strlen then gives the length
    // without any zeros that dataLength counted.
    data[dataLength] = '\0';
    size_t fileLength = strlen(data);
    if (!endsWithFontExtension(data, fileLength)) continue;
    ByteString* path;
    // Data such as "C:\Fonts\a.ttf" is used as the whole path; a bare "arial.ttf" is put behind
    // the fonts folder.
    bool absolute = fileLength >= 3 && data[1] == ':' && data[2] == '\\' &&
                    ((data[0] >= 'A' && data[0] <= 'Z') || (data[0] >= 'a' && data[0] <= 'z'));
    if (absolute) {
      path = ansiToUtf8(data, (int)fileLength);
    } else {
      path = new ByteString(folder);
      path->append('\\');
      ByteString* file = ansiToUtf8(data, (int)fileLength);
      path->append(file);
      delete file;
    }
    // "A & B (TrueType)" names the faces of a collection in order.
    valueName[nameLength] = '\0';
    // "Batang & BatangChe (TrueType)" gives face 0 "Batang" and face 1 "BatangChe (TrueType)",
    // both with the same path. A name without " & " gives the single face 0.
    int face = 0;
    const char* part = valueName;
    for (;;) {
      const char* split = strstr(part, " & ");
      ByteString partName(part, split ? (int)(split - part) : (int)strlen(part));
      entries->append(SystemFontEntry::fromRegistryName(&partName, face, path));
      if (!split) break;
      part = split + 3;
      ++face;
    }
    delete path;
  }
  RegCloseKey(key);
  scannedFolders->add(new ByteString(folder), (void*)(intptr_t)1);
}
