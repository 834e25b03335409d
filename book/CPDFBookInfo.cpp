// Document information for the book's hosts: paths and names, the information dictionary's
// strings and placeholders, error texts, the document lock, the player settings and the
// open-file window list.
#include <cstdint>
#include <string>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "book/setup/InfoStrings.h"
#include "book/setup/PlayerSettings.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/BaseStream.h"
#include "engine/document/PdfDocument.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/base/StringConversion.h"
#include "platform/mfc/window/CWinApp.h"
#include "services/files/FileUtils.h"
#include "services/settings/CRegistryKey.h"
#include "services/settings/SettingsRules.h"

namespace {

// A PDF text string as the information dictionary stores it: UTF-16BE after its mark, UTF-8
// after its mark, else the ANSI code page (older Korean files store CP949 there).
CString InfoText(const ByteString* text) {
  if (!text || text->length <= 0) return CString();
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text->data);
  const int length = text->length;
  if (length >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
    std::wstring wide;
    for (int i = 2; i + 1 < length; i += 2) wide += static_cast<wchar_t>(bytes[i] << 8 | bytes[i + 1]);
    return CString(wide.c_str(), static_cast<int>(wide.size()));
  }
  UINT codePage = CP_ACP;
  const char* start = text->data;
  int count = length;
  if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    codePage = CP_UTF8;
    start += 3;
    count -= 3;
  }
  if (count <= 0) return CString();
  const int wideCount = MultiByteToWideChar(codePage, 0, start, count, nullptr, 0);
  if (wideCount <= 0) return CString();
  std::wstring wide(static_cast<size_t>(wideCount), L'\0');
  MultiByteToWideChar(codePage, 0, start, count, &wide[0], wideCount);
  return CString(wide.c_str(), wideCount);
}

// The name as narrow text: itself, or the text of its string resource.
std::string InfoName(LPCSTR name) {
  if (!name) return std::string();
  if (IS_INTRESOURCE(name)) {
    CString text;
    text.LoadString(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)));
    return std::string(CW2A(text, CP_ACP));
  }
  return std::string(name);
}

// The file's full path in upper case as the list's value name; false for a path that does
// not fit the 260 characters (no cut name is ever registered or looked up).
bool OpenFileValueName(LPCWSTR path, CString* name) {
  if (!path || !*path) return false;
  wchar_t full[MAX_PATH] = {};
  const DWORD length = GetFullPathNameW(path, MAX_PATH, full, nullptr);
  if (length == 0 || length >= MAX_PATH) return false;
  CharUpperW(full);
  *name = full;
  return true;
}

}  // namespace

CString GetSystemErrorText(DWORD code) {
  if (code == 0) code = GetLastError();
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  CString message(n && text ? text : L"");
  if (text) LocalFree(text);
  return message;
}

CString CPDFBook::GetSourcePath() { return IsOpen() ? sourcePath : CString(); }

void CPDFBook::SetDocumentName(LPCWSTR name) { displayName = name ? name : L""; }

void CPDFBook::SetMediaDocumentPath(LPCWSTR path) { mediaDocumentPath = path ? path : L""; }

CString CPDFBook::GetTempFilePath(LPCWSTR key, LPCWSTR extension) {
  wchar_t encoded[64] = {};
  PercentEncodeURL(key ? key : L"", encoded);
  CString path = GetTempFolder() + L"\\" + encoded;
  if (extension) path += extension;
  tempFiles[key ? key : L""] = path;
  return path;
}

int CPDFBook::GetInfoString(PdfObject* dictionary, LPCSTR nameArg, wchar_t* buffer, int capacity) {
  const std::string name = InfoName(nameArg);
  CString answer;
  if (dictionary && dictionary->isDict()) {
    OsLockGuard guard(pdf->GetDocLock());
    PdfObject value;
    dictionary->lookupInDict(name.c_str(), &value);
    if (value.isString()) answer = InfoText(value.getString());
    value.release();
  } else if (IsOpen()) {
    PdfDocument* doc = GetPDFDoc();
    const long long length = doc->getBaseStream() ? doc->getBaseStream()->getLength() : 0;
    answer =
        kv::book::InfoPlaceholder(name.c_str(), true, length, std::wstring(static_cast<LPCWSTR>(sourcePath)),
                                  std::wstring(static_cast<LPCWSTR>(GetFilePath())))
            .c_str();
  }
  return kv::book::CopyInfoAnswer(std::wstring(static_cast<LPCWSTR>(answer), answer.GetLength()), buffer,
                                  capacity);
}

CString CPDFBook::GetLastErrorText() { return errorText; }

void CPDFBook::ClearLastError() {
  errorText.Empty();
  errorCode = 0;
}

void CPDFBook::LockDocument() { pdf->GetDocLock()->enter(); }

void CPDFBook::UnlockDocument() { pdf->GetDocLock()->leave(); }

namespace {

// /PieceInfo /TavroPlayer /Private of the catalog as the writer holds it, or a null object.
void FetchPlayerSettings(PdfDocument* doc, PdfObject* out) {
  out->makeNull();
  CrossRefTable* xref = doc ? doc->getXRef() : nullptr;
  if (!xref) return;
  PdfObject catalog, piece, player;
  xref->fetch(xref->rootNum, xref->rootGen, &catalog);
  if (catalog.isDict()) catalog.lookupInDict("PieceInfo", &piece);
  if (piece.isDict()) piece.lookupInDict("TavroPlayer", &player);
  if (player.isDict()) player.lookupInDict("Private", out);
  player.release();
  piece.release();
  catalog.release();
}

}  // namespace

namespace {

// read(settings) under the document lock, or fallback without a usable document.
template <typename Read>
int ReadPlayerSettings(CPDFBook* book, int fallback, Read read) {
  if (!book->IsOpen()) return fallback;
  OsLockGuard guard(book->pdf->GetDocLock());
  PdfObject settings;
  FetchPlayerSettings(book->GetPDFDoc(), &settings);
  const int value = read(settings);
  settings.release();
  return value;
}

}  // namespace

int CPDFBook::GetPlayerSettingInt(const char* key, int defaultValue) {
  return ReadPlayerSettings(this, defaultValue, [&](const PdfObject& settings) {
    return kv::book::PlayerSettingInt(settings, key, defaultValue);
  });
}

int CPDFBook::GetCheckOnClick() {
  return ReadPlayerSettings(this, -1,
                            [](const PdfObject& settings) { return kv::book::PlayerCheckOnClick(settings); });
}

int CPDFBook::GetPlayerSettingIntArray(const char* key, int* values) {
  return ReadPlayerSettings(this, 0, [&](const PdfObject& settings) {
    return kv::book::PlayerSettingIntArray(settings, key, values);
  });
}

void CPDFBook::ApplyPlayerBackgroundColor() {
  const int color = ReadPlayerSettings(this, -1, [](const PdfObject& settings) {
    return kv::book::PlayerSettingColor(settings, "Viewer.Background.Color");
  });
  SetBackgroundColor(color);
  SetPageShadowColor(color);
}

CString CPDFBook::GetOpenFileListKey() {
  CWinApp* app = AfxGetApp();
  CString key;
  key.Format(L"SOFTWARE\\BRENNIX\\%s\\OpenFileList",
             app && app->m_pszProfileName ? app->m_pszProfileName : L"");
  return key;
}

UINT CPDFBook::OpenFileQueryMessage() {
  static const UINT message = RegisterWindowMessageW(L"Kaviro.OpenFileQuery");
  return message;
}

DWORD CPDFBook::OpenFileKey(LPCWSTR path) {
  CString name;
  if (!OpenFileValueName(path, &name)) return 0;
  // FNV-1a over the UTF-16 units; 0 is kept for "no file".
  uint32_t hash = 2166136261u;
  for (int i = 0; i < name.GetLength(); ++i) {
    const wchar_t unit = name[i];
    hash = (hash ^ (unit & 0xFF)) * 16777619u;
    hash = (hash ^ ((unit >> 8) & 0xFF)) * 16777619u;
  }
  return hash ? hash : 1;
}

bool CPDFBook::ShowsFile(DWORD key) { return key != 0 && key == registeredFileKey; }

HWND CPDFBook::FindWindowForFile(LPCWSTR path) {
  CString name;
  if (!OpenFileValueName(path, &name)) return nullptr;
  CRegistryKey key(HKEY_CURRENT_USER, GetOpenFileListKey(),
                   kv::settings::kRegistryRead | kv::settings::kRegistryWrite);
  if (!key.m_hKey) return nullptr;
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof(value);
  if (RegQueryValueExW(key.m_hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof(value))
    return nullptr;
  // A 64-bit handle keeps 32 significant bits and is widened back with its sign.
  HWND window = reinterpret_cast<HWND>(static_cast<LONG_PTR>(static_cast<LONG>(value)));
  if (!window || !IsWindow(window)) return nullptr;
  // The handle of a closed window may since name any window: another program's, or a viewer's
  // that shows another book. The window itself is asked: the message is registered, so only a
  // book host of a viewer knows it (any other window answers 0), and the host answers for the
  // book it shows now. A process that hangs does not hold the asker.
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(window, OpenFileQueryMessage(), OpenFileKey(path), 0,
                           SMTO_ABORTIFHUNG | SMTO_BLOCK, 2000, &answer) ||
      answer != 1)
    return nullptr;
  return window;
}

void CPDFBook::RegisterWindowForFile(LPCWSTR path) {
  HWND window = HostWindow();
  CString name;
  if (!window || !OpenFileValueName(path, &name)) return;
  CRegistryKey key(HKEY_CURRENT_USER, GetOpenFileListKey(),
                   kv::settings::kRegistryRead | kv::settings::kRegistryWrite);
  if (!key.m_hKey) return;
  const DWORD value = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(window));
  if (RegSetValueExW(key.m_hKey, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) ==
      ERROR_SUCCESS)
    registeredFileKey = OpenFileKey(path);
}
