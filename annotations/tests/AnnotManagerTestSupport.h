// What the manager's tests share: a probe annotation that records how it is drawn and answers
// hit tests as told, and a talk client that records the talks made.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "annotations/CTavroAnnotManager.h"
#include "annotations/CTavroAnnotation.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "book/BookManagers.h"

// The program's factory for a book's annotations: the real manager and editor.
struct ProgramAnnotFactory : BookManagerFactory {
  BookAnnotManager* CreateAnnotManager() override { return new CTavroAnnotManager(); }
  BookAnnotEditor* CreateAnnotEditor() override { return new CPDFAnnotEditor(); }
};

// The log is borrowed, not owned, and must outlive the probe's last draw. Several probes can share
// one log, which then shows the order in which they were drawn.
struct ProbeAnnot : CTavroAnnotation {
  ProbeAnnot(int id, int onPage, std::vector<std::string>* log = nullptr) : log(log) {
    objNum = id;
    page = onPage;
    SetBBox(100, 100, 172, 136);
  }
  void Draw(CPDFBook*, Gdiplus::Graphics* graphics, float) override {
    // The world transform is copied out as six floats, scale and shear first and then the two
    // offsets. A later draw overwrites what an earlier one left.
    Gdiplus::Matrix m;
    graphics->GetTransform(&m);
    m.GetElements(transform);
    if (log) log->push_back("draw " + std::to_string(objNum));
  }
  void DrawPopup(CPDFBook*, HDC, const RECT*, int) override {
    if (log) log->push_back("popup " + std::to_string(objNum));
  }
  int HitTest(CPDFBook*, int, int) override { return hit; }
  std::vector<std::string>* log;
  int hit = -1;
  float transform[6] = {};
};

struct FakeTalk : BookTalk {
  CString id, talker, text, stamp;
  CStringA xml;
  int page = 0, objNum = 0;
  FakeTalk* parent = nullptr;
  std::vector<FakeTalk*> replies;
  CString GetId() override { return id; }
  int GetPage() override { return page; }
  CStringA GetAppearanceXml() override { return xml; }
  BookTalk* GetParent() override { return parent; }
  int GetObjNum() override { return objNum; }
  void SetObjNum(int n) override { objNum = n; }
  void SetText(LPCWSTR t) override { text = t; }
  void SetPageAppearance(int p, const char* x) override {
    page = p;
    xml = x;
  }
  void SetTalkerName(LPCWSTR name) override { talker = name; }
  CString GetTalkerName() override { return talker; }
  void SetTimeStamp(LPCWSTR s) override { stamp = s; }
  CString GetText() override { return text; }
  int GetReplyCount() override { return (int)replies.size(); }
  BookTalk* GetReply(int i) override {
    // An index outside the list gives null here, while GetTalk of the client relies on its caller
    // to stay below GetTalkCount().
    return i >= 0 && i < (int)replies.size() ? replies[(size_t)i] : nullptr;
  }
  CString GetTimeStamp() override { return stamp; }
};

struct FakeTalkClient : BookTalkClient {
  std::vector<std::unique_ptr<FakeTalk>> talks;
  bool loggedIn = false;
  int made = 0;
  CString GetDocumentId() override { return CString(); }
  BookTalker* GetTalker() override { return nullptr; }
  int Activate(LPCWSTR, LPCWSTR) override { return 0; }
  void LoadTalks(const char*, int) override {}
  int GetTalkCount() override { return (int)talks.size(); }
  BookTalk* GetTalk(int i) override { return talks[(size_t)i].get(); }
  // This frees the talks, so pointers got from NewTalk or FindTalk end here. The counter keeps
  // running: after T1 and T2 the next generated id is T3.
  void Reset() override { talks.clear(); }
  BookTalk* NewTalk(LPCWSTR id) override { return NewReply(nullptr, id); }
  BookTalk* NewReply(BookTalk* parent, LPCWSTR id) override {
    auto talk = std::make_unique<FakeTalk>();
    // Null and empty ids both get the next number, starting at T1; a given id leaves the counter
    // alone.
    if (id && *id) {
      talk->id = id;
    } else {
      talk->id.Format(L"T%d", ++made);
    }
    talk->parent = static_cast<FakeTalk*>(parent);
    // The parent takes a plain pointer before the move below empties the local one. A reply also
    // lands in talks, which owns it, so GetTalkCount and FindTalk take in replies too. The object
    // keeps its address when the vector grows.
    if (talk->parent) talk->parent->replies.push_back(talk.get());
    talks.push_back(std::move(talk));
    return talks.back().get();
  }
  BookTalk* FindTalk(LPCWSTR id) override {
    // Ids are not checked for duplicates when talks are made; the earliest match wins.
    for (auto& t : talks)
      if (t->id == id) return t.get();
    return nullptr;
  }
  bool IsLoggedIn() override { return loggedIn; }
};
