// An annotation editor double for the XFDF tests: annotations in memory, seeded by the test
// (or from a real document), keeping what is created and set.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "writer/exchange/XfdfAnnotEditor.h"

namespace kv::xfdf::testing {

// An annotation editor over annotations in memory: it keeps what is created and set.
struct MemAnnot {
  int objNum = 0;
  std::string subtype;
  int flags = 0;
  double rect[4] = {0, 0, 0, 0};
  double width = 1;
  int style = 0;
  std::vector<double> dash;
  std::map<std::string, std::wstring> strings;
  std::map<std::string, std::string> names;
  std::map<std::string, int> bools;
  std::string nm;
  // Object number of the popup, 0 for none.
  int popupRef = 0;
  double opacity = 1;
  bool hasColor = false, hasFill = false;
  double color[3] = {0, 0, 0}, fill[3] = {0, 0, 0};
  std::vector<std::vector<double>> paths;
  bool linkLike = false;
};

// Calls that take an index work on the page chosen by LockPage, so they need a lock and an index
// below GetAnnotCount; neither is checked. Annotations created through the interface are appended
// to that page, while add takes its page directly and needs no lock.
class MemoryEditor : public XfdfAnnotEditor {
public:
  explicit MemoryEditor(int pageCount) : pages(pageCount) {}

  // page counts from 1 and is not checked. The returned reference is valid until the page's vector
  // grows again, so it should be filled before the next add.
  MemAnnot& add(int page, const std::string& subtype) {
    pages[page - 1].push_back(MemAnnot());
    MemAnnot& a = pages[page - 1].back();
    a.objNum = nextObj++;
    a.subtype = subtype;
    return a;
  }

  // A page out of range returns 0 and leaves an earlier lock as it was.
  int LockPage(int page) override {
    if (page < 1 || page > static_cast<int>(pages.size())) return 0;
    locked = &pages[page - 1];
    return 1;
  }
  void UnlockPage() override { locked = nullptr; }
  int GetAnnotCount() override { return static_cast<int>(locked->size()); }
  std::string GetAnnotSubtype(int i) override { return at(i).subtype; }
  int GetAnnotFlags(int i) override { return at(i).flags; }
  void GetAnnotRect(int i, double* a, double* b, double* c, double* d) override {
    *a = at(i).rect[0], *b = at(i).rect[1], *c = at(i).rect[2], *d = at(i).rect[3];
  }
  void GetAnnotBorder(int i, double* w, int* s) override { *w = at(i).width, *s = at(i).style; }
  bool IsLinkLike(int i) override { return at(i).linkLike; }
  bool HasAnnotEntry(int i, const char* key) override {
    return at(i).strings.count(key) || at(i).names.count(key) || at(i).bools.count(key);
  }
  // out is emptied even when the entry is missing. NM is kept as narrow characters and widened one
  // by one; an empty name counts as missing.
  bool GetAnnotString(int i, const char* key, std::wstring& out) override {
    out.clear();
    if (std::string(key) == "NM") {
      out.assign(at(i).nm.begin(), at(i).nm.end());
      return !at(i).nm.empty();
    }
    auto it = at(i).strings.find(key);
    if (it == at(i).strings.end()) return false;
    out = it->second;
    return true;
  }
  std::string GetAnnotNameEntry(int i, const char* key) override {
    auto it = at(i).names.find(key);
    return it == at(i).names.end() ? std::string() : it->second;
  }
  // -1 tells a missing entry from a false one, which is 0.
  int GetAnnotBool(int i, const char* key) override {
    auto it = at(i).bools.find(key);
    return it == at(i).bools.end() ? -1 : it->second;
  }
  int GetPopupRef(int i) override { return at(i).popupRef; }
  // Searches the locked page only and returns an index, not an object number.
  int FindAnnotByRef(int objNum) override {
    for (size_t i = 0; i < locked->size(); ++i)
      if ((*locked)[i].objNum == objNum) return static_cast<int>(i);
    return -1;
  }
  int FindAnnotByName(const std::string& name, int) override {
    // Unnamed annotations have an empty nm, so without this test an empty name would match the
    // first of them.
    if (name.empty()) return -1;
    for (size_t i = 0; i < locked->size(); ++i)
      if ((*locked)[i].nm == name) return static_cast<int>(i);
    return -1;
  }
  double GetOpacity(int i) override { return at(i).opacity; }
  int GetColor(int i, double* r, double* g, double* b) override {
    *r = at(i).color[0], *g = at(i).color[1], *b = at(i).color[2];
    return at(i).hasColor;
  }
  int GetFillColor(int i, double* r, double* g, double* b) override {
    *r = at(i).fill[0], *g = at(i).fill[1], *b = at(i).fill[2];
    return at(i).hasFill;
  }
  // Returns the full length even when capacity is smaller: three dashes with room for two write
  // two numbers and return 3.
  int GetBorderDash(int i, double* dash, int capacity) override {
    const int n = static_cast<int>(at(i).dash.size());
    for (int k = 0; k < n && k < capacity; ++k) dash[k] = at(i).dash[k];
    return n;
  }
  int GetPointCount(int i) override { return static_cast<int>(at(i).paths.size()); }
  // Without a buffer this only counts. With one, the buffer must hold two doubles for each point
  // returned.
  int GetPoints(int i, int path, double* buffer) override {
    if (path < 0 || path >= static_cast<int>(at(i).paths.size())) return 0;
    const auto& p = at(i).paths[path];
    if (buffer) std::copy(p.begin(), p.end(), buffer);
    return static_cast<int>(p.size() / 2);
  }
  int CreateTextAnnot(int r, int g, int b, const std::wstring& contents, const std::wstring& subject,
                      double x, double y, double opacity) override {
    MemAnnot& a = create("Text", r, g, b, contents, subject, opacity);
    a.rect[0] = x, a.rect[1] = y, a.rect[2] = x + 20, a.rect[3] = y + 20;  // the note's icon size
    // The object number is returned, not the index; FindAnnotByRef turns it into one.
    return a.objNum;
  }
  int CreateMarkupAnnot(const char* subtype, int r, int g, int b, const std::wstring& contents,
                        const std::wstring& subject, double x1, double y1, double x2, double y2,
                        double opacity) override {
    MemAnnot& a = create(subtype, r, g, b, contents, subject, opacity);
    a.rect[0] = x1, a.rect[1] = y1, a.rect[2] = x2, a.rect[3] = y2;
    return a.objNum;
  }
  // Each call adds one path. A drawing of several strokes passes replace for the first and not for
  // the others, or the earlier strokes are lost.
  int SetPoints(int i, const double* points, int count, int replace) override {
    if (replace) at(i).paths.clear();
    at(i).paths.emplace_back(points, points + 2 * count);
    return 1;
  }
  int SetAnnotRect(int i, int, double a, double b, double c, double d) override {
    at(i).rect[0] = a, at(i).rect[1] = b, at(i).rect[2] = c, at(i).rect[3] = d;
    return 1;
  }
  void SetTextColor(int i, double r, double g, double b) override { textColor[i] = {r, g, b}; }
  void SetColor(int i, double r, double g, double b) override {
    at(i).hasColor = true;
    at(i).color[0] = r, at(i).color[1] = g, at(i).color[2] = b;
  }
  void SetFillColor(int i, double r, double g, double b) override {
    // A negative red stands for no fill.
    at(i).hasFill = r >= 0;
    at(i).fill[0] = r, at(i).fill[1] = g, at(i).fill[2] = b;
  }
  void SetAlignment(int i, int a) override { alignment[i] = a; }
  void SetFontSize(int i, double s) override { fontSize[i] = s; }
  void SetFontName(int i, const std::wstring& f) override { fontName[i] = f; }
  void SetBorder(int i, int style, const double* dash, int n, double width) override {
    // Styles arrive counted from 1 and are stored from 0, as GetAnnotBorder returns them: 2
    // becomes 1.
    at(i).style = style - 1;
    at(i).dash.assign(dash, dash + n);
    at(i).width = width;
  }
  void SetAnnotString(int i, const char* key, const std::wstring& v) override { at(i).strings[key] = v; }
  void SetAnnotName(int i, const std::string& n) override { at(i).nm = n; }
  void SetAnnotIcon(int i, const char* key, const std::string& n) override { at(i).names[key] = n; }
  void SetAnnotContents(int i, const std::wstring& c) override { at(i).strings["Contents"] = c; }
  // The popup is an annotation of its own at the end of the locked page. create may move the
  // vector's contents, so the owner is looked up by index afterwards and no reference to it is
  // held across the call.
  int CreatePopup(int i, int open, int, double a, double b, double c, double d) override {
    MemAnnot& p = create("Popup", 0, 0, 0, L"", L"", 1);
    p.bools["Open"] = open;
    p.rect[0] = a, p.rect[1] = b, p.rect[2] = c, p.rect[3] = d;
    (*locked)[i].popupRef = p.objNum;
    return p.objNum;
  }

  std::vector<std::vector<MemAnnot>> pages;
  // This map and the three after it are keyed by index alone, so the same index on another page
  // overwrites the entry.
  std::map<int, std::vector<double>> textColor;
  std::map<int, int> alignment;
  std::map<int, double> fontSize;
  std::map<int, std::wstring> fontName;

private:
  MemAnnot& at(int i) { return (*locked)[i]; }
  // Colours come in as 0 to 255 and are stored as 0 to 1, so 255 becomes 1.0. Contents and Subj
  // are stored even when empty, so HasAnnotEntry finds them on each created annotation.
  MemAnnot& create(const char* subtype, int r, int g, int b, const std::wstring& contents,
                   const std::wstring& subject, double opacity) {
    locked->push_back(MemAnnot());
    MemAnnot& a = locked->back();
    a.objNum = nextObj++;
    a.subtype = subtype;
    a.hasColor = true;
    a.color[0] = r / 255.0, a.color[1] = g / 255.0, a.color[2] = b / 255.0;
    a.strings["Contents"] = contents;
    a.strings["Subj"] = subject;
    a.opacity = opacity;
    return a;
  }
  std::vector<MemAnnot>* locked = nullptr;
  int nextObj = 100;
};

}  // namespace kv::xfdf::testing
