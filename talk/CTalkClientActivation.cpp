// The activation of a talk client for one document: the declaration read into the client,
// the classes asked of the server when it names only an activation, and the schemes of the
// classes that lack them.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/mfc/base/StringConversion.h"
#include "services/xml/CXMLDoc.h"
#include "services/xml/CXMLElement.h"
#include "talk/CTalkClient.h"
#include "talk/TalkXml.h"
#include "talk/rules/TalkProtocol.h"
#include "talk/rules/TalkValues.h"

int CTalkClient::Activate(LPCWSTR docId, LPCWSTR declarationXml) {
  Reset();
  serverUrl.Empty();
  uci.Empty();
  documentId = docId ? docId : L"";
  activationName.Empty();
  loginType = 0;
  ready = 0;
  if (!declarationXml) return 0;
  // The text is UTF-16 already, whatever its declaration names (the resource's says UTF-8, the
  // built-in one EUC-KR): it is parsed as UTF-8 under a declaration that says so, the way
  // untrusted texts are (a declaration comes from the book file).
  std::wstring body(declarationXml);
  const size_t first = body.find_first_not_of(L" \t\r\n\xFEFF");
  if (first != std::wstring::npos && body.compare(first, 5, L"<?xml") == 0) {
    const size_t close = body.find(L"?>", first);
    if (close != std::wstring::npos) body.erase(0, close + 2);
  }
  const CStringA text =
      CStringA("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + CStringA(CW2A(body.c_str(), CP_UTF8));
  int result = -1;
  {
    CXMLDoc xml;
    if (IXMLDOMDocument* doc = xml.LoadText(text)) {
      result = ReadActivation(doc);
      doc->Release();
    }
  }
  if (result > 0 && classes.GetSize() == 0) {
    const CStringA answer = Request(kv::talk::ActivateQuery(activationName.GetString()).c_str());
    CXMLDoc xml;
    IXMLDOMDocument* doc = answer.IsEmpty() ? nullptr : xml.LoadText(answer);
    result = ReadActivation(doc);
    if (doc) doc->Release();
  }
  if (result >= 1) {
    result = FetchTalkScheme(FALSE);
    if (loginType == 0) ready = 1;
  }
  return result;
}

int CTalkClient::ReadActivation(IXMLDOMDocument* doc) {
  if (!doc) return -1;
  const CString docId = kv::talk::PathText(doc, L"TalkActivate/Identity/docId");
  if (documentId.IsEmpty() && !docId.IsEmpty()) documentId = docId;
  const CString textUci = kv::talk::PathText(doc, L"TalkActivate/Identity/uci");
  if (uci.IsEmpty() && !textUci.IsEmpty()) uci = textUci;
  IXMLDOMElement* activate = kv::talk::RootElement(doc, L"TalkActivate");
  if (activate) {
    if (IXMLDOMElement* server = kv::talk::FirstChildElement(activate, L"TalkServer")) {
      CString url;
      {
        CXMLElement e(server);
        url = e.GetAttribute(L"URL");
      }
      if (serverUrl.IsEmpty() && !url.IsEmpty()) serverUrl = url;
      ReadLoginResult(server);
      server->Release();
    }
  }
  IXMLDOMElement* declaration =
      activate ? kv::talk::FirstChildElement(activate, L"TalkClassDeclaration") : nullptr;
  if (activate) activate->Release();
  if (!declaration) declaration = kv::talk::RootElement(doc, L"TalkClassDeclaration");
  if (!declaration) return -1;
  {
    CXMLElement e(declaration);
    activationName = e.GetAttribute(L"activationNm");
  }
  if (activationName.IsEmpty()) {
    declaration->Release();
    return -1;
  }
  ReadLoginResult(declaration);
  std::vector<IXMLDOMElement*> elements = kv::talk::ChildElements(declaration, L"TalkClass");
  for (IXMLDOMElement* element : elements) {
    CTalkClass* talkClass = new CTalkClass(ReadLoginResult(element));
    talkClass->ReadXml(element);
    classes.Add(talkClass);
  }
  kv::talk::ReleaseAll(elements);
  declaration->Release();
  return 1;
}

BOOL CTalkClient::ReadLoginResult(IXMLDOMElement* element) {
  if (element) {
    // A missing loginType reads as "", which asks for a cookie as any other text does.
    CXMLElement e(element);
    const CString needLogin = e.GetAttribute(L"needLogin");
    const CString type = e.GetAttribute(L"loginType");
    loginType = kv::talk::NextLoginType(loginType, kv::talk::IsYes(needLogin.GetString()), type.GetString());
  }
  return loginType != 0 ? TRUE : FALSE;
}

int CTalkClient::FetchTalkScheme(BOOL force) {
  ready = 0;
  int result = 0;
  for (INT_PTR i = 0; i < classes.GetSize(); ++i) {
    CTalkClass* talkClass = classes[i];
    if (talkClass->inputs.GetSize() > 0 && !force) {
      result = 1;
      continue;
    }
    if (serverUrl.IsEmpty()) continue;
    if (talkClass->needLogin && loginType == 0) loginType = 1;
    const CStringA answer = Request(kv::talk::SchemeQuery(talkClass->sq.GetString()).c_str());
    if (!answer.IsEmpty()) result = talkClass->LoadXml(answer.GetString());
    if (result <= 0) break;
  }
  if (result > 0 && loginType == 0) ready = 1;
  return result;
}
