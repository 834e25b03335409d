// The annotation editor as the XFDF exchange drives it: reading a locked page's annotations
// for export and updating them on import, through the editor's accessors.
#pragma once

#include "writer/exchange/XfdfAnnotEditor.h"

class CPDFAnnotEditor;

// Implements the exchange's abstract editor interface over one CPDFAnnotEditor. The interface
// speaks in standard strings, plain numbers and caller-supplied buffers, so exchange code can use
// it without including the editor's header; the forward declaration above is enough because only a
// pointer is held here.
class XfdfEditorAdapter : public kv::xfdf::XfdfAnnotEditor {
public:
  // Keeps the pointer as given. The editor has to stay alive for as long as calls are made through
  // this adapter.
  explicit XfdfEditorAdapter(CPDFAnnotEditor* editor) : editor(editor) {}

  int LockPage(int page) override;
  void UnlockPage() override;
  int GetAnnotCount() override;
  std::string GetAnnotSubtype(int index) override;
  int GetAnnotFlags(int index) override;
  void GetAnnotRect(int index, double* x1, double* y1, double* x2, double* y2) override;
  void GetAnnotBorder(int index, double* width, int* style) override;
  bool IsLinkLike(int index) override;
  bool HasAnnotEntry(int index, const char* key) override;
  bool GetAnnotString(int index, const char* key, std::wstring& out) override;
  std::string GetAnnotNameEntry(int index, const char* key) override;
  // An int and not a bool because the editor's own accessor has three answers: 1 for true, 0 for
  // false and -1 when the key is missing.
  int GetAnnotBool(int index, const char* key) override;
  int GetPopupRef(int index) override;
  int FindAnnotByRef(int objNum) override;
  int FindAnnotByName(const std::string& name, int lock) override;
  double GetOpacity(int index) override;
  int GetColor(int index, double* r, double* g, double* b) override;
  int GetFillColor(int index, double* r, double* g, double* b) override;
  // The caller states how many doubles its buffer holds, a bound that the editor's own
  // GetBorderDash does not take.
  int GetBorderDash(int index, double* dash, int capacity) override;
  int GetPointCount(int index) override;
  // Points are pairs of doubles, so a path of 3 points needs a buffer of 6.
  int GetPoints(int index, int path, double* buffer) override;
  int CreateTextAnnot(int r, int g, int b, const std::wstring& contents, const std::wstring& subject,
                      double x, double y, double opacity) override;
  int CreateMarkupAnnot(const char* subtype, int r, int g, int b, const std::wstring& contents,
                        const std::wstring& subject, double x1, double y1, double x2, double y2,
                        double opacity) override;
  int SetPoints(int index, const double* points, int count, int replace) override;
  int SetAnnotRect(int index, int flag, double x1, double y1, double x2, double y2) override;
  void SetTextColor(int index, double r, double g, double b) override;
  void SetColor(int index, double r, double g, double b) override;
  void SetFillColor(int index, double r, double g, double b) override;
  void SetAlignment(int index, int alignment) override;
  void SetFontSize(int index, double size) override;
  void SetFontName(int index, const std::wstring& family) override;
  void SetBorder(int index, int style, const double* dash, int dashCount, double width) override;
  void SetAnnotString(int index, const char* key, const std::wstring& value) override;
  void SetAnnotName(int index, const std::string& ansiName) override;
  void SetAnnotIcon(int index, const char* key, const std::string& name) override;
  void SetAnnotContents(int index, const std::wstring& contents) override;
  int CreatePopup(int index, int open, int unused, double x1, double y1, double x2, double y2) override;

private:
  // Borrowed: the class declares no destructor, so destroying the adapter leaves the editor alone.
  CPDFAnnotEditor* editor;
};
