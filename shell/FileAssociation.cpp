/*
 * Writes and reads back the registry entries that make the viewer the handler of its two file
 * types. A registration starts with prepare, which fills the module path and type name the later
 * steps read, then writes the ProgID and application keys, the user's Explorer choices and the
 * extension keys. IsProgIdRegistered tests the entries RegisterProgId writes, so a change to one
 * usually needs a change to the other. From system version 6 on, the shell's association object
 * sets and reports the default; before that the Explorer keys alone answer.
 */
#include "shell/FileAssociation.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <map>

#include "platform/os/OsVersion.h"
#include "shell/AppGlobals.h"
#include "shell/AssociationRules.h"
#include "shell/EngineSetup.h"
#include "resources/resource.h"

const wchar_t gTavroProgId[] = L"TavroPro.Document";
const wchar_t gTavroAppExe[] = L"TavroEditor.exe";
// A starting text only: prepare replaces it with the string resource, and both the registration
// and its check use the replaced text.
CString gPdfTypeName = L"PDF \uBB38\uC11C";
// Filled by prepare only while it is empty, so a path set earlier is kept.
CString gModulePath;
const wchar_t gRegisteredAppName[] = L"Brennix.TavroPro";
// The RegisteredApplications entry names this key, so the capabilities are written here too
// and the registration check reads back what a registration wrote.
const wchar_t gCapabilitiesPath[] = L"SOFTWARE\\BRENNIX\\TavroPro\\Capabilities";

namespace {

// Ends in a backslash so that an extension such as ".pdf" can be appended directly.
const wchar_t kFileExts[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";

// Any failure to open, including denied access, counts as a missing key.
bool keyExists(HKEY root, LPCWSTR path) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  ::RegCloseKey(key);
  return true;
}

// Asks for presence only and ignores type and size, so a value without data, like the one
// AddToOpenWithList writes under OpenWithProgids, counts as found.
bool valueExists(HKEY root, LPCWSTR path, LPCWSTR name) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  const bool found = ::RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  ::RegCloseKey(key);
  return found;
}

// A missing key, a missing value, a type other than text and data of 65536 bytes or more all give
// an empty text. Callers that must tell a missing value from an empty one ask valueExists first.
CString readText(HKEY root, LPCWSTR path, LPCWSTR name) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return CString();
  DWORD type = 0, size = 0;
  CString text;
  if (::RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0 && size < 65536) {
    // Registry text need not end in a zero, so the buffer has one character more than the data.
    // For 10 bytes chars is 5, the buffer holds 6, and the zero goes to index 5 when all 10 bytes
    // arrive.
    const int chars = static_cast<int>(size / sizeof(wchar_t));
    LPWSTR buffer = text.GetBuffer(chars + 1);
    DWORD got = size;
    if (::RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &got) ==
        ERROR_SUCCESS)
      buffer[got / sizeof(wchar_t) < static_cast<DWORD>(chars + 1) ? got / sizeof(wchar_t) : chars] = L'\0';
    else
      buffer[0] = L'\0';
    text.ReleaseBuffer();
  }
  ::RegCloseKey(key);
  return text;
}

// Creates the key when it is missing and reports no failure; whoever needs to know whether the
// write worked has to read the value back. The stored size counts the closing zero, as REG_SZ
// requires.
void writeText(HKEY root, LPCWSTR path, LPCWSTR name, LPCWSTR value) {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
  ::RegCloseKey(key);
}

// Refreshes the shared gOsVersion record at each call; major version 6 is Vista.
bool vistaOrLater() {
  osVersionRecord(&gOsVersion);
  return gOsVersion.dwMajorVersion >= 6;
}

CString shortPath() {
  wchar_t buffer[261] = {};
  DWORD n = ::GetShortPathNameW(gModulePath, buffer, 260);
  // GetShortPathNameW answers 0 on failure and the needed size when the buffer is too small; in
  // both cases the long path is used instead.
  CString path = n > 0 && n < 260 ? CString(buffer) : gModulePath;
  path.Replace(L'/', L'\\');
  return path;
}

// Depends on gModulePath, so prepare has to run before anything that compares or registers the
// program's name.
CString programName() {
  return kv::app::associationProgramName(shortPath().GetString(), gTavroAppExe).c_str();
}

void prepare() {
  if (gModulePath.IsEmpty()) {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    gModulePath = path;
  }
  const CString type = LoadResString(IDS_PDF_TYPE_NAME);
  // Only the part after the last line feed of the resource is the type name: "A\nB" gives "B", and
  // a text without a line feed is taken whole.
  const int lf = type.ReverseFind(L'\n');
  gPdfTypeName = lf >= 0 ? type.Mid(lf + 1) : type;
}

// An empty default value counts as none.
bool hasDefaultValue(LPCWSTR path) {
  return keyExists(HKEY_CLASSES_ROOT, path) && !readText(HKEY_CLASSES_ROOT, path, nullptr).IsEmpty();
}

// The program file may carry another name than the fixed one, and entries under either name count
// as the viewer's.
bool isViewerName(const CString& text) { return text == gTavroAppExe || text == programName(); }

}  // namespace

// Tests by really opening the key for writing, which creates it when it is missing.
// RegisterPdfViewer therefore asks IsProgIdRegistered first and this second.
bool CanWriteClassesRootKey(LPCWSTR path) {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  ::RegCloseKey(key);
  return true;
}

void SetValueWithBackup(HKEY root, LPCWSTR path, LPCWSTR name, LPCWSTR value) {
  const CString nameText = name ? name : L"";
  const CString old = readText(root, path, nameText.IsEmpty() ? nullptr : nameText.GetString());
  // An unchanged value leaves the backup alone. If ".pdf" named "Other", the first registration
  // stores "Other" under "_OLD_"; a second one finds the viewer's own ProgID and does not put it
  // over "Other". A value that was missing is backed up as an empty text.
  if (old != value) writeText(root, path, CString(L"_OLD_") + nameText, old);
  writeText(root, path, nameText.IsEmpty() ? nullptr : nameText.GetString(), value);
  writeText(root, path, CString(L"_CUR_") + nameText, value);
}

void RegisterProgId() {
  const CString icon = kv::app::associationIconText(shortPath().GetString()).c_str();
  const CString command = kv::app::associationOpenCommand(shortPath().GetString()).c_str();
  const CString progId = gTavroProgId;
  writeText(HKEY_CLASSES_ROOT, progId, nullptr, gPdfTypeName);
  writeText(HKEY_CLASSES_ROOT, progId + L"\\DefaultIcon", nullptr, icon);
  writeText(HKEY_CLASSES_ROOT, progId + L"\\shell\\open\\command", nullptr, command);
  // The same icon and command go under the fixed program name and, when the file is named
  // differently, under its real name too, because Explorer looks up a listed program by its file
  // name.
  auto application = [&](const CString& exe) {
    const CString key = L"Applications\\" + exe;
    writeText(HKEY_CLASSES_ROOT, key + L"\\DefaultIcon", nullptr, icon);
    writeText(HKEY_CLASSES_ROOT, key + L"\\shell\\open\\command", nullptr, command);
  };
  application(gTavroAppExe);
  const CString program = programName();
  if (program != gTavroAppExe) application(program);
  if (vistaOrLater()) {
    // The value holds the path of the capabilities key relative to HKEY_LOCAL_MACHINE.
    // SetAppAsDefaultHandler later refers to the application by this value's name.
    writeText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\RegisteredApplications", gRegisteredAppName, gCapabilitiesPath);
    const CString caps = gCapabilitiesPath;
    writeText(HKEY_LOCAL_MACHINE, caps, L"ApplicationDescription", L"Tavro PLAYER 3.0");
    writeText(HKEY_LOCAL_MACHINE, caps + L"\\FileAssociations", L".tavro", progId);
    writeText(HKEY_LOCAL_MACHINE, caps + L"\\FileAssociations", L".pdf", progId);
    writeText(HKEY_LOCAL_MACHINE, caps + L"\\MIMEAssociations", L"application/pdf", progId);
  }
}

// The type name, the capabilities path and the two extension entries are compared by content,
// while icons and commands need only be non-empty. Since the type name comes from the resources, a
// different resource text makes this false and leads to a new registration.
bool IsProgIdRegistered() {
  const CString progId = gTavroProgId;
  if (readText(HKEY_CLASSES_ROOT, progId, nullptr).CompareNoCase(gPdfTypeName) != 0) return false;
  if (!hasDefaultValue(progId + L"\\DefaultIcon") || !hasDefaultValue(progId + L"\\shell\\open\\command"))
    return false;
  if (!hasDefaultValue(CString(L"Applications\\") + gTavroAppExe + L"\\shell\\open\\command")) return false;
  const CString program = programName();
  if (program != gTavroAppExe && !hasDefaultValue(L"Applications\\" + program + L"\\shell\\open\\command"))
    return false;
  if (!vistaOrLater()) return true;
  if (!valueExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\RegisteredApplications", gRegisteredAppName) ||
      readText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\RegisteredApplications", gRegisteredAppName) !=
          gCapabilitiesPath)
    return false;
  const CString caps = gCapabilitiesPath;
  if (!valueExists(HKEY_LOCAL_MACHINE, caps, L"ApplicationDescription") ||
      !keyExists(HKEY_LOCAL_MACHINE, caps + L"\\FileAssociations"))
    return false;
  for (LPCWSTR ext : {L".tavro", L".pdf"}) {
    if (!valueExists(HKEY_LOCAL_MACHINE, caps + L"\\FileAssociations", ext) ||
        readText(HKEY_LOCAL_MACHINE, caps + L"\\FileAssociations", ext) != progId)
      return false;
  }
  return true;
}

wchar_t AddToOpenWithList(LPCWSTR extension) {
  const CString base = CString(kFileExts) + extension;
  const CString list = base + L"\\OpenWithList";
  // Explorer keeps each program of the list in a value named by one letter, and MRUList orders
  // those letters.
  std::map<wchar_t, std::wstring> values;
  for (wchar_t letter = L'a'; letter <= L'z'; ++letter) {
    const wchar_t name[2] = {letter, 0};
    if (valueExists(HKEY_CURRENT_USER, list, name))
      values[letter] = readText(HKEY_CURRENT_USER, list, name).GetString();
  }
  const kv::app::OpenWithLetter choice =
      kv::app::chooseOpenWithLetter(values, gTavroAppExe, programName().GetString());
  if (choice.write) {
    const wchar_t name[2] = {choice.letter, 0};
    writeText(HKEY_CURRENT_USER, list, name, gTavroAppExe);
  }
  const CString progids = base + L"\\OpenWithProgids";
  // Explorer reads only the names of the values here, so an entry without data is enough.
  if (!valueExists(HKEY_CURRENT_USER, progids, gTavroProgId)) {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, progids, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
      ::RegSetValueExW(key, gTavroProgId, 0, REG_BINARY, nullptr, 0);
      ::RegCloseKey(key);
    }
  }
  return choice.letter;
}

int SetUserAssociation(LPCWSTR extension) {
  // This has to come first: it makes sure of the list entry whose letter is put into MRUList
  // below.
  const wchar_t letter = AddToOpenWithList(extension);
  const CString base = CString(kFileExts) + extension;
  SetValueWithBackup(HKEY_CURRENT_USER, base, L"Application", gTavroAppExe);
  SetValueWithBackup(HKEY_CURRENT_USER, base, L"Progid", gTavroProgId);
  const CString list = base + L"\\OpenWithList";
  // IsDefaultForPdf looks at the first letter of MRUList, so the viewer's letter has to lead it.
  const std::wstring mru =
      kv::app::moveToFrontOfMruList(letter, readText(HKEY_CURRENT_USER, list, L"MRUList").GetString());
  writeText(HKEY_CURRENT_USER, list, L"MRUList", mru.c_str());
  if (vistaOrLater()) return SetAppAsDefaultHandler(gRegisteredAppName, extension) ? 1 : 0;
  return 1;
}

// Without write access to the extension's key nothing is changed, not even the backups.
void SetClassesRootExtension(LPCWSTR extension) {
  if (!CanWriteClassesRootKey(extension)) return;
  SetValueWithBackup(HKEY_CLASSES_ROOT, extension, nullptr, gTavroProgId);
  SetValueWithBackup(HKEY_CLASSES_ROOT, extension, L"Content Type", L"application/pdf");
}

bool IsDefaultForPdf() {
  if (vistaOrLater()) return QueryCurrentDefaultHandler() == gTavroProgId;
  const CString base = CString(kFileExts) + L".pdf";
  if (!valueExists(HKEY_CURRENT_USER, base, L"Application") ||
      !isViewerName(readText(HKEY_CURRENT_USER, base, L"Application")))
    return false;
  if (readText(HKEY_CURRENT_USER, base, L"Progid") != gTavroProgId) return false;
  // The first letter names the value to look at: with "cab" the program stored under "c" has to be
  // the viewer.
  const CString mru = readText(HKEY_CURRENT_USER, base + L"\\OpenWithList", L"MRUList");
  if (mru.IsEmpty()) return false;
  const wchar_t first[2] = {mru[0], 0};
  if (!isViewerName(readText(HKEY_CURRENT_USER, base + L"\\OpenWithList", first))) return false;
  return valueExists(HKEY_CURRENT_USER, base + L"\\OpenWithProgids", gTavroProgId);
}

// The calling thread must have initialised COM; otherwise the object cannot be created and the
// answer is empty.
CString QueryCurrentDefaultHandler() {
  IApplicationAssociationRegistration* registration = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_ApplicationAssociationRegistration, nullptr, CLSCTX_INPROC,
                                IID_IApplicationAssociationRegistration,
                                reinterpret_cast<void**>(&registration))) ||
      !registration)
    return CString();
  LPWSTR answer = nullptr;
  CString handler;
  if (SUCCEEDED(registration->QueryCurrentDefault(L".pdf", AT_FILEEXTENSION, AL_EFFECTIVE, &answer)) &&
      answer)
    handler = answer;
  // The answer is allocated by the callee and belongs to the caller, so it is released once it has
  // been copied.
  if (answer) ::CoTaskMemFree(answer);
  registration->Release();
  return handler;
}

// The name must already stand under RegisteredApplications, which is why the registration
// functions write the ProgID entries before the user's choices.
bool SetAppAsDefaultHandler(LPCWSTR name, LPCWSTR extension) {
  IApplicationAssociationRegistration* registration = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_ApplicationAssociationRegistration, nullptr, CLSCTX_INPROC,
                                IID_IApplicationAssociationRegistration,
                                reinterpret_cast<void**>(&registration))) ||
      !registration)
    return false;
  const bool done = SUCCEEDED(registration->SetAppAsDefault(name, extension, AT_FILEEXTENSION));
  registration->Release();
  return done;
}

int RegisterPdfViewer() {
  prepare();
  // The machine-wide entries are written only when something is missing and the key can be
  // written. The user's choices below are made in either case, so an account with limited rights
  // still gets them.
  if (!IsProgIdRegistered() && CanWriteClassesRootKey(gTavroProgId)) RegisterProgId();
  SetUserAssociation(L".pdf");
  SetUserAssociation(L".Tavro");
  SetClassesRootExtension(L".pdf");
  SetClassesRootExtension(L".Tavro");
  return 1;
}

// Leaves the user's and the class root's ".pdf" choice alone, though RegisterProgId still lists
// ".pdf" among the capabilities.
int RegisterTavroViewer() {
  prepare();
  if (!IsProgIdRegistered() && CanWriteClassesRootKey(gTavroProgId)) RegisterProgId();
  SetUserAssociation(L".Tavro");
  SetClassesRootExtension(L".Tavro");
  return 1;
}

bool IsDefaultPdfViewer() {
  // The check reads gModulePath through programName, so it needs the same preparation as a
  // registration.
  prepare();
  return IsDefaultForPdf();
}

// The registration functions do not call this; it belongs after them, so that Explorer drops its
// cached icons and handlers. This event takes no items, hence the two nulls.
void NotifyAssociationChanged() { ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr); }
