/*
 * Computes the identity of this computer and loads or saves the local talker as an XML file.
 * InitLocalTalker ties the steps together: it reads the saved talker, falls back to the Windows
 * user name, then replaces both ids with freshly computed ones. The adapter text comes from
 * GetAdapterList by way of MacAddressListOf, and the volume text from FormatVolumeIdentity.
 * LoadMySelf and SaveMySelf wrap CTalker's ReadXml and WriteXml in a whole document.
 */
#include "talk/LocalTalker.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "annotations/AnnotFolders.h"
#include "platform/mfc/base/StringConversion.h"
#include "services/xml/CXMLDoc.h"
#include "talk/CTalkClient.h"
#include "talk/CTalker.h"
#include "talk/TalkXml.h"
#include "talk/rules/TalkProtocol.h"

IP_ADAPTER_INFO* GetAdapterList(int* count) {
  if (count) *count = 0;
  ULONG size = 10368;
  auto* list = static_cast<IP_ADAPTER_INFO*>(std::malloc(size));
  if (!list) return nullptr;
  DWORD status = ::GetAdaptersInfo(list, &size);
  // When the first buffer is too small, the call stores the size it needs in size, so the second
  // try allocates that much. If that fails too, the caller gets null and a count of 0.
  if (status == ERROR_BUFFER_OVERFLOW) {
    std::free(list);
    list = static_cast<IP_ADAPTER_INFO*>(std::malloc(size));
    if (!list) return nullptr;
    status = ::GetAdaptersInfo(list, &size);
  }
  if (status != ERROR_SUCCESS) {
    std::free(list);
    return nullptr;
  }
  int n = 0;
  for (const IP_ADAPTER_INFO* at = list; at; at = at->Next) ++n;
  if (count) *count = n;
  return list;
}

CStringA MacAddressListOf(const IP_ADAPTER_INFO* first) {
  std::vector<kv::talk::AdapterAddress> addresses;
  // A chain that loops back on itself ends at the system's own bound on adapters.
  for (const IP_ADAPTER_INFO* at = first; at && addresses.size() < 4096; at = at->Next) {
    // A length beyond the Address array is passed on as 0, so that no bytes past the array are
    // taken for an address.
    const size_t length = at->AddressLength <= MAX_ADAPTER_ADDRESS_LENGTH ? at->AddressLength : 0;
    addresses.push_back({at->Address, length});
  }
  const std::string text = kv::talk::JoinMacAddresses(addresses);
  return CStringA(text.c_str(), static_cast<int>(text.size()));
}

CStringA GetMacAddressList() {
  int count = 0;
  IP_ADAPTER_INFO* list = GetAdapterList(&count);
  // A null list is simply an empty chain here, and free() accepts null, so a failed query needs no
  // branch of its own. The text is built before the list is freed.
  const CStringA text = MacAddressListOf(list);
  std::free(list);
  return text;
}

int FormatVolumeIdentity(char* buffer) {
  char system[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryA(system, MAX_PATH);
  // GetSystemDirectoryA returns 0 on failure and the size it needs when the buffer is too short;
  // in both cases an empty path goes to SystemVolumeRoot.
  const std::string root = kv::talk::SystemVolumeRoot(length && length < MAX_PATH ? system : "");
  kv::talk::VolumeFacts facts;
  DWORD serial = 0;
  if (!::GetVolumeInformationA(root.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) serial = 0;
  facts.serial = serial;
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // Major version 5 is Windows 2000, the first system that has GetVolumeNameForVolumeMountPointA.
  const bool modern = ::GetVersionExA(&version) && version.dwMajorVersion >= 5;
#pragma GCC diagnostic pop
  using VolumeNameFn = BOOL(WINAPI*)(LPCSTR, LPSTR, DWORD);
  HMODULE kernel = ::GetModuleHandleA("KERNEL32.DLL");
  auto volumeName = kernel ? reinterpret_cast<VolumeNameFn>(reinterpret_cast<void*>(
                                 ::GetProcAddress(kernel, "GetVolumeNameForVolumeMountPointA")))
                           : nullptr;
  char guid[MAX_PATH] = {};
  // The volume's GUID path is preferred. The disk geometry is asked for only when that path cannot
  // be had, and hasFreeSpace marks that its figures are filled in.
  if (modern && volumeName && volumeName(root.c_str(), guid, MAX_PATH)) {
    guid[MAX_PATH - 1] = 0;
    facts.guidPath = std::string(guid);
  } else {
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
    if (::GetDiskFreeSpaceA(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters,
                            &totalClusters)) {
      facts.hasFreeSpace = true;
      // The number of free clusters stays out of the facts, so writing files to the volume does
      // not change them.
      facts.totalClusters = totalClusters;
      facts.bytesPerSector = bytesPerSector;
      facts.sectorsPerCluster = sectorsPerCluster;
    }
  }
  const std::string text = kv::talk::VolumeIdentityText(facts);
  // The copy includes the terminating null, but the returned length does not count it. With a null
  // buffer only the length is computed.
  if (buffer) std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<int>(text.size());
}

CStringA GetVolumeIdentity() {
  char buffer[260];
  const int length = FormatVolumeIdentity(buffer);
  return CStringA(buffer, length);
}

CString MySelfPath() {
  const CString folder = GetAnnotationDataFolder();
  return folder.IsEmpty() ? CString() : folder + L"\\MySelf.xml";
}

int CTalker::LoadMySelf(LPCWSTR path) {
  CString file = path ? CString(path) : CString();
  // Only the default path is tested for existence, so a user without a saved file gets 0 and not
  // -1. A path given by the caller goes straight to the parser.
  if (!path) {
    file = MySelfPath();
    if (file.IsEmpty() || ::GetFileAttributesW(file) == INVALID_FILE_ATTRIBUTES) return 0;
  }
  CXMLDoc xml;
  IXMLDOMDocument* doc = xml.Load(file);
  if (!doc) return -1;
  int result = 0;
  // A document with another root element gives 0 and leaves the talker unchanged.
  if (IXMLDOMElement* root = kv::talk::RootElement(doc, L"talker")) {
    ReadXml(root);
    root->Release();
    result = 1;
  }
  doc->Release();
  return result;
}

int CTalker::SaveMySelf(LPCWSTR path) {
  const CString file = path ? CString(path) : MySelfPath();
  CXMLDoc xml;
  IXMLDOMDocument* doc = xml.CreateDocument(L"UTF-8");
  if (!doc) return -1;
  const BOOL written = WriteXml(doc, nullptr);
  doc->Release();
  if (written && !file.IsEmpty()) {
    // The parser's save removes its target when it fails: the file is written beside itself
    // and replaces the old one only when whole, so a failed save keeps the last good file.
    const CString saving = file + L".saving";
    if (xml.Save(saving) && ::MoveFileExW(saving, file, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return 1;
    ::DeleteFileW(saving);
  }
  return written ? 1 : -1;
}

int CTalkClient::InitLocalTalker() {
  if (!localTalker) localTalker = new CTalker();
  // Both 0 (nothing to read) and -1 (not parsed) lead to the Windows user name, or to an empty
  // name if that cannot be had either.
  if (localTalker->LoadMySelf(nullptr) < 1) {
    wchar_t name[260] = {};
    DWORD size = 260;
    if (!::GetUserNameW(name, &size)) name[0] = 0;
    name[259] = 0;
    localTalker->SetAttribute(L"nm", name);
  }
  // The ids are set after LoadMySelf because ReadXml replaces them with the file's. In the other
  // order, a file copied from another computer would bring that computer's ids along.
  localTalker->macAddr = CString(CA2W(GetMacAddressList(), CP_ACP));
  localTalker->volumeId = CString(CA2W(GetVolumeIdentity(), CP_ACP));
  return 1;
}
