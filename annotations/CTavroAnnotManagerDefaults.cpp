// The defaults of the annotation types in the per-user file "Defaults.xml", which every running
// viewer shares under a named mutex; and the per-user folders.
#include <shlobj.h>

#include "annotations/AnnotFolders.h"
#include "annotations/CTavroAnnotManager.h"
#include "annotations/CTavroAnnotation.h"
#include "platform/mfc/base/Afx.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CWinApp.h"
#include "services/xml/CXMLDoc.h"
#include "shell/AppFolders.h"

// Keeps one default-properties annotation per type in the defaults map and carries that map to and
// from an XML file. Loading empties the map and rebuilds it from the file; saving builds a fresh
// document from the map and writes it out. Both hold the named mutex just around the file access,
// and go without the file when the lock can't be had. New annotations copy their look from the
// map, and storing a new default saves the file at once.
const wchar_t kDefaultsMutexName[] = L"TavroReader3.0-DefAnnots Should Only Run One Time!";

namespace {

// Typewriters share a type code with other annotations, so 1000 is added to keep their defaults
// apart: type 10 gives key 10, or 1010 for a typewriter.
int defaultKey(CTavroAnnotation* a) { return a->type + 1000 * (a->IsTypewriter() ? 1 : 0); }

CString defaultsPath() {
  CString folder = GetAppDataFolder();
  return folder.IsEmpty() ? CString() : folder + L"\\Defaults.xml";
}

// The first child element of parent whose tag is name, or null (the caller releases it).
IXMLDOMElement* childElement(IXMLDOMNode* parent, LPCWSTR name, IXMLDOMNode* after) {
  // With after given, the search starts at the sibling behind it and parent isn't consulted; that
  // is how callers step through equal tags.
  IXMLDOMNode* node = nullptr;
  if (after) {
    after->get_nextSibling(&node);
  } else {
    parent->get_firstChild(&node);
  }
  while (node) {
    IXMLDOMElement* element = nullptr;
    if (SUCCEEDED(node->QueryInterface(IID_IXMLDOMElement, (void**)&element)) && element) {
      BSTR tag = nullptr;
      bool match = SUCCEEDED(element->get_tagName(&tag)) && tag && wcscmp(tag, name) == 0;
      SysFreeString(tag);
      if (match) {
        // The element holds its own reference from QueryInterface, so dropping the node leaves the
        // returned pointer valid.
        node->Release();
        return element;
      }
      element->Release();
    }
    IXMLDOMNode* next = nullptr;
    node->get_nextSibling(&next);
    node->Release();
    node = next;
  }
  return nullptr;
}

}  // namespace

HANDLE CreateDefaultsMutex(DWORD timeoutMs) {
  DWORD waited = 0;
  for (;;) {
    // The mutex's existence is the lock, and nobody waits on it. CreateMutexW also succeeds when
    // the name exists, so just the call that really created it counts as having the lock.
    HANDLE h = ::CreateMutexW(nullptr, TRUE, kDefaultsMutexName);
    if (h && ::GetLastError() != ERROR_ALREADY_EXISTS) return h;
    // This handle must go before the next try: kept open, it would itself keep the name alive and
    // no later call could create it.
    if (h) ::CloseHandle(h);
    // A holder that never lets go (a crashed or hung peer) must not hang this viewer: after
    // the bound the caller works without the file.
    if (waited >= timeoutMs) {
      TRACE(L"Annotation defaults: the file lock was held for %lu ms; working without the file\n",
            (unsigned long)waited);
      return nullptr;
    }
    ::Sleep(200);
    // Counts the sleeps alone. With 10000 ms that makes 50 sleeps and 51 tries; with 0, a single
    // try.
    waited += 200;
  }
}

void CTavroAnnotManager::ClearDefaults() {
  for (auto& [k, annot] : defaults) delete annot;
  defaults.clear();
}

void CTavroAnnotManager::LoadDefaults() {
  CString path = defaultsPath();
  // Cleared before anything can fail, so every early return below leaves an empty map, not stale
  // defaults.
  ClearDefaults();
  if (path.IsEmpty()) return;
  CXMLDoc xml;
  IXMLDOMDocument* doc = nullptr;
  HANDLE lock = CreateDefaultsMutex();
  if (!lock) return;
  if (::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) doc = xml.Load(path);
  ::CloseHandle(lock);
  if (!doc) return;
  IXMLDOMElement* root = nullptr;
  if (SUCCEEDED(doc->get_documentElement(&root)) && root) {
    BSTR tag = nullptr;
    bool annotations = SUCCEEDED(root->get_tagName(&tag)) && tag && wcscmp(tag, L"Annotations") == 0;
    SysFreeString(tag);
    IXMLDOMElement* element = annotations ? childElement(root, L"Annotation", nullptr) : nullptr;
    while (element) {
      BSTR type = nullptr;
      VARIANT v;
      VariantInit(&v);
      int code = 0;
      BSTR name = SysAllocString(L"type");
      if (element->getAttribute(name, &v) == S_OK && v.vt == VT_BSTR && v.bstrVal) code = _wtoi(v.bstrVal);
      SysFreeString(name);
      VariantClear(&v);
      SysFreeString(type);
      if (CTavroAnnotation* annot = CreateAnnotOfType(code)) {
        annot->ReadXml(element);
        int k = defaultKey(annot);
        auto it = defaults.find(k);
        // When two elements give the same key, the later one wins and the earlier object is
        // deleted.
        if (it != defaults.end()) delete it->second;
        defaults[k] = annot;
      }
      IXMLDOMElement* next = childElement(root, L"Annotation", element);
      element->Release();
      element = next;
    }
    root->Release();
  }
  doc->Release();
}

// Returns the number of elements written; 0 stands for an empty map as well as for no folder, no
// document, no lock or a failed save.
int CTavroAnnotManager::SaveDefaults() {
  CString path = defaultsPath();
  if (path.IsEmpty()) return 0;
  CXMLDoc xml;
  IXMLDOMDocument* doc = xml.CreateDocument(L"UTF-8");
  if (!doc) return 0;
  int count = 0;
  IXMLDOMElement* root = nullptr;
  BSTR rootName = SysAllocString(L"Annotations");
  if (SUCCEEDED(doc->createElement(rootName, &root)) && root) {
    IXMLDOMNode* added = nullptr;
    doc->appendChild(root, &added);
    if (added) added->Release();
    for (auto& [k, annot] : defaults) {
      // GetDefaultProperties can store null for a code without a class.
      if (!annot) continue;
      IXMLDOMElement* element = nullptr;
      BSTR name = SysAllocString(L"Annotation");
      if (SUCCEEDED(doc->createElement(name, &element)) && element) {
        annot->WriteXml(doc, element);
        IXMLDOMNode* child = nullptr;
        root->appendChild(element, &child);
        if (child) child->Release();
        element->Release();
        ++count;
      }
      SysFreeString(name);
    }
    root->Release();
  }
  SysFreeString(rootName);
  // Taken after the document is built, so other viewers are kept waiting just for the write.
  HANDLE lock = CreateDefaultsMutex();
  if (!lock) return 0;
  bool ok = xml.Save(path);
  ::CloseHandle(lock);
  return ok ? count : 0;
}

int CTavroAnnotManager::SetDefaultProperties(CTavroAnnotation* annot) {
  if (!annot) return 1;
  int k = defaultKey(annot);
  auto it = defaults.find(k);
  if (it != defaults.end() && it->second) {
    // Updated in place, so pointers handed out by GetDefaultProperties stay valid.
    it->second->CopyProperties(annot);
  } else if (CTavroAnnotation* d = CreateAnnotOfType(annot->type)) {
    d->CopyProperties(annot);
    defaults[k] = d;
  }
  SaveDefaults();
  return 1;
}

CTavroAnnotation* CTavroAnnotManager::GetDefaultProperties(int k) {
  auto it = defaults.find(k);
  if (it != defaults.end()) return it->second;
  CTavroAnnotation* d = CreateAnnotOfType(k);
  // The map owns the new object; callers must not delete it. It reaches the file with the next
  // save.
  defaults[k] = d;
  return d;
}

bool CTavroAnnotManager::ApplyDefaultProperties(CTavroAnnotation* annot) {
  if (!annot) return false;
  auto it = defaults.find(defaultKey(annot));
  if (it == defaults.end() || !it->second) return false;
  annot->CopyProperties(it->second);
  // Set after the copy, so the current user's name stands over any author the copy brought; an
  // empty name changes nothing.
  if (!userName.IsEmpty()) annot->SetAuthor(userName);
  return true;
}

void CTavroAnnotManager::ApplyDefaultProperties(BookAnnotation* annot) {
  // Another class casts to null, which the overload called here answers with false.
  ApplyDefaultProperties(dynamic_cast<CTavroAnnotation*>(annot));
}
