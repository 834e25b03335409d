// The form-data XML exchange: loading a form-data document from text, a file or an address,
// setting the fields from it, collecting their values into it, and saving, posting or handing
// it out as text.
#include <io.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "book/BookResource.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/output/FormExchangeRules.h"
#include "engine/core/base/ByteString.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/base/StringConversion.h"
#include "services/http/CHttpForm.h"
#include "services/xml/CFormXMLDoc.h"
#include "services/xml/XmlRules.h"

namespace {

std::u16string u16(const CString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(static_cast<LPCWSTR>(text)),
                        static_cast<size_t>(text.GetLength()));
}

CString FromU16(const std::u16string& text) {
  return CString(reinterpret_cast<const wchar_t*>(text.c_str()), static_cast<int>(text.size()));
}

// The load's hand-out is the caller's to release; what counts is whether xml holds a document.
bool HoldsDocument(CFormXMLDoc* xml, IXMLDOMDocument* handedOut) {
  if (handedOut) handedOut->Release();
  return xml->m_pDoc != nullptr;
}

// The first step of a field's full name, as written (index included).
CString FirstStep(const CString& name) {
  const int dot = name.Find(L'.');
  return dot < 0 ? name : name.Left(dot);
}

// The root element that a new form-data document needs before the fields' values go in. When
// every field's name starts with the same step, the first value written makes that step the
// root and the others go below it: no root is needed (an empty name). Otherwise the first field
// would become the root and the others its children, which hides its own value: a root that
// is none of the fields' first names holds them all side by side.
CString SharedRootFor(const std::vector<CString>& names) {
  bool shared = true;
  for (const CString& name : names) shared = shared && FirstStep(name) == FirstStep(names.front());
  if (names.empty() || shared) return CString();
  auto taken = [&](const CString& root) {
    for (const CString& name : names) {
      CString step = FirstStep(name);
      step.TrimRight(L'\\');
      const int bracket = step.Find(L'[');
      if ((bracket < 0 ? step : step.Left(bracket)) == root) return true;
    }
    return false;
  };
  CString root = L"form";
  for (int n = 1; taken(root); ++n) root.Format(L"form%d", n);
  return root;
}

// Saves xml into a new file beside the target and moves it over the target only when the
// whole file was written: a failed save leaves a file that was there as it was.
bool SaveBeside(CFormXMLDoc* xml, const CString& target) {
  const CString folder = FromU16(kv::book::SaveFolderOf(u16(target)));
  wchar_t temp[MAX_PATH];
  if (!::GetTempFileNameW(folder, L"kfx", 0, temp)) {
    xml->m_strLastError.Format(L"ERROR: Cannot write in the folder of %s (%lu)", static_cast<LPCWSTR>(target),
                               ::GetLastError());
    return false;
  }
  if (!xml->Save(temp)) {
    ::DeleteFileW(temp);
    return false;
  }
  if (!::MoveFileExW(temp, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    xml->m_strLastError.Format(L"ERROR: Cannot replace %s (%lu)", static_cast<LPCWSTR>(target),
                               ::GetLastError());
    ::DeleteFileW(temp);
    return false;
  }
  return true;
}

// A form-data file that declares EUC-KR, read in that code page: the parser does not know that
// name everywhere (Wine's refuses it), while the text it is given as UTF-16 it parses whatever
// the declaration says. False for other files, and for files larger than form data gets.
bool ReadEucKrFile(const CString& path, CString* text) {
  const long long kMaxFormFile = 64LL << 20;
  FILE* file = _wfopen(path, L"rb");
  if (!file) return false;
  std::string bytes;
  long long size = _fseeki64(file, 0, SEEK_END) == 0 ? _ftelli64(file) : -1;
  if (size > 0 && size <= kMaxFormFile && _fseeki64(file, 0, SEEK_SET) == 0) {
    bytes.resize(static_cast<size_t>(size));
    if (fread(&bytes[0], 1, bytes.size(), file) != bytes.size()) bytes.clear();
  }
  fclose(file);
  if (bytes.empty() || kv::xml::chooseBufferRoad(bytes.data(), bytes.size()) != kv::xml::BufferRoad::Ansi)
    return false;
  const UINT codePage = IsValidCodePage(949) ? 949 : CP_ACP;
  const int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) return false;
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), &wide[0], n);
  *text = CString(wide.c_str(), n);
  return true;
}

}  // namespace

bool CPDFBook::LoadFormXml(CFormXMLDoc* xml, LPCWSTR sourceArg) {
  if (!xml || !sourceArg) return false;
  const CString source(sourceArg);
  const bool readable = !source.IsEmpty() && _waccess(source, 4) == 0;
  IXMLDOMDocument* loaded = nullptr;
  switch (kv::book::ClassifyFormXmlSource(u16(source), readable)) {
    case kv::book::FormXmlSource::kText:
      loaded = xml->LoadXMLText(source);
      break;
    case kv::book::FormXmlSource::kFileOrAddress: {
      CString text;
      if (readable && ReadEucKrFile(source, &text))
        loaded = xml->LoadXMLText(text);
      else
        loaded = xml->LoadFile(source);
      break;
    }
    case kv::book::FormXmlSource::kNone:
      return false;
  }
  // A source the parser refused is a failure also when the document it would have been merged
  // into is still there: the caller reports it and brings the previous values back.
  return HoldsDocument(xml, loaded) && !xml->m_parseRefused;
}

bool CPDFBook::LoadFormXmlBuffer(CFormXMLDoc* xml, const BYTE* bytes, UINT length) {
  if (!xml || !bytes) return false;
  return HoldsDocument(xml, xml->LoadBuffer(bytes, length));
}

bool CPDFBook::SendFormXml(LPCWSTR targetArg) {
  if (!IsOpen() || !formXml || !formXml->m_pDoc || !targetArg) return false;
  const CString target(targetArg);
  if (target.IsEmpty()) return false;

  int result = 0;
  CString error;
  formXml->SetEncoding(FormXmlEncoding);
  if (kv::book::IsPostTarget(u16(target))) {
    CHttpForm form(nullptr, 0, false);
    if (!openString.IsEmpty()) form.SetCookie(CW2A(openString, CP_UTF8));
    const CStringA body = formXml->GetXMLUtf8();
    const std::string type =
        kv::book::FormXmlContentType(static_cast<const char*>(CW2A(FormXmlEncoding, CP_UTF8)));
    result = form.PostData(target, static_cast<const char*>(body), body.GetLength(), type.c_str());
    // The server's answer is not used.
    if (result <= 0) error = form.m_errorText;
  } else {
    formXml->m_strLastError.Empty();
    result = SaveBeside(formXml, target) ? 1 : 0;
    if (!result) error = formXml->m_strLastError;
  }
  if (result <= 0 && !error.IsEmpty()) AfxMessageBox(error, MB_OK);
  return result == 1;
}

void CPDFBook::ApplyFormXml(CFormXMLDoc* xml) {
  if (!xml || !xml->m_pDoc || !formModel) return;
  int changed = 0;
  const int count = formModel->GetFieldCount();
  for (int i = 0; i < count; ++i) {
    CFormField* field = formModel->GetField(i);
    if (!field) continue;
    const CString name = formModel->GetFieldName(field);
    CString value;
    // Missing, ambiguous (an element with children) and invalid paths leave the field alone.
    if (xml->GetValue(name, value) == 1) changed += formModel->SetFieldValue(field, value);
  }
  if (changed > 0) {
    MarkFormsModified();
    if (HostWindow()) view->Post(kBookFormValuesImported, 0);
  }
}

int CPDFBook::CollectFormXml(CFormXMLDoc* xml) {
  if (!xml) return 1;
  if (!xml->m_pDoc) {
    if (IXMLDOMDocument* made = xml->CreateDocument(FormXmlEncoding)) made->Release();
  }
  if (!formModel) return 1;
  const int count = formModel->GetFieldCount();
  std::vector<CFormField*> fields;
  std::vector<CString> names;
  for (int i = 0; i < count; ++i) {
    if (CFormField* field = formModel->GetField(i)) {
      fields.push_back(field);
      names.push_back(formModel->GetFieldName(field));
    }
  }
  IXMLDOMElement* root = nullptr;
  if (xml->m_pDoc && xml->m_pDoc->get_documentElement(&root) == S_OK && root) {
    root->Release();
  } else {
    const CString shared = SharedRootFor(names);
    if (!shared.IsEmpty()) xml->SetValue(shared, L"");
  }
  for (size_t i = 0; i < fields.size(); ++i) {
    std::unique_ptr<ByteString> pdfText(formModel->GetFieldValue(fields[i]));
    CString value;
    PdfStringToCString(value, pdfText.get());
    xml->SetValue(names[i], value);
  }
  return 1;
}

int CPDFBook::ImportFormXml(LPCWSTR source) {
  if (!IsOpen()) return 0;
  // The message must be this import's, not that of an earlier failure.
  formXml->m_strLastError.Empty();
  if (LoadFormXml(formXml, source)) {
    ApplyFormXml(formXml);
  } else {
    CString message = formXml->m_strLastError;
    if (message.IsEmpty()) message.LoadString(IDS_BOOK_FORM_IMPORT_FAILED);
    AfxMessageBox(message, MB_OK);
    formXmlSnapshot->CopyTo(formXml);
  }
  CollectFormXml(formXml);
  formXml->CopyTo(formXmlSnapshot);
  return 1;
}

int CPDFBook::ExportFormXml(LPCWSTR target) {
  if (!IsOpen()) return 0;
  CollectFormXml(formXml);
  SendFormXml(target);
  formXml->CopyTo(formXmlSnapshot);
  return 1;
}

CString CPDFBook::GetFormXmlString() {
  if (!IsOpen()) return CString();
  CollectFormXml(formXml);
  formXml->SetEncoding(FormXmlEncoding);
  return formXml->GetXML();
}
