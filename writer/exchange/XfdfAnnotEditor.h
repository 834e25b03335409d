// The calls of the annotation editor that the XFDF exchange makes: reading a locked page's
// annotations for export and creating or updating them on import. The annotation editor
// implements it; the book, which drives the exchange, hands its editor over as this.
#pragma once

#include <string>

namespace kv::xfdf {

class XfdfAnnotEditor {
public:
  virtual ~XfdfAnnotEditor() = default;

  // Page numbers count from 1; nonzero when the page is locked and its annotation list current.
  virtual int LockPage(int page) = 0;
  virtual void UnlockPage() = 0;
  virtual int GetAnnotCount() = 0;

  // What the engine annotation at index says: its subtype, its flags ("F"), its rectangle
  // (minimum and maximum corners), its border (width, style 0 solid to 4 underline) and
  // whether it is a link, screen, movie, sound, rich media or link-background annotation.
  virtual std::string GetAnnotSubtype(int index) = 0;
  virtual int GetAnnotFlags(int index) = 0;
  virtual void GetAnnotRect(int index, double* x1, double* y1, double* x2, double* y2) = 0;
  virtual void GetAnnotBorder(int index, double* width, int* style) = 0;
  virtual bool IsLinkLike(int index) = 0;
  // Whether the annotation's dictionary has the key at all.
  virtual bool HasAnnotEntry(int index, const char* key) = 0;

  // A string entry decoded from its PDF text string; false (out emptied) when absent.
  virtual bool GetAnnotString(int index, const char* key, std::wstring& out) = 0;
  // A name entry's text, empty when absent.
  virtual std::string GetAnnotNameEntry(int index, const char* key) = 0;
  // 1 true, 0 false, -1 absent.
  virtual int GetAnnotBool(int index, const char* key) = 0;
  // The object number of the annotation's "Popup", 0 when none.
  virtual int GetPopupRef(int index) = 0;
  // The index on the locked page of the annotation with that object number, -1 when absent.
  virtual int FindAnnotByRef(int objNum) = 0;
  // The index of the first annotation with that "NM" (ANSI), -1 when absent or empty.
  virtual int FindAnnotByName(const std::string& name, int lock) = 0;
  virtual double GetOpacity(int index) = 0;
  // Components 0 to 1; nonzero when the annotation has that colour.
  virtual int GetColor(int index, double* r, double* g, double* b) = 0;
  virtual int GetFillColor(int index, double* r, double* g, double* b) = 0;
  // Up to `capacity` dash values into dash; the dash count.
  virtual int GetBorderDash(int index, double* dash, int capacity) = 0;
  // The number of point paths, and the points of one (copied as x, y when buffer is given).
  virtual int GetPointCount(int index) = 0;
  virtual int GetPoints(int index, int path, double* buffer) = 0;

  // Creation on the locked page; the new annotation's object number, 0 on failure.
  virtual int CreateTextAnnot(int r, int g, int b, const std::wstring& contents, const std::wstring& subject,
                              double x, double y, double opacity) = 0;
  virtual int CreateMarkupAnnot(const char* subtype, int r, int g, int b, const std::wstring& contents,
                                const std::wstring& subject, double x1, double y1, double x2, double y2,
                                double opacity) = 0;

  // replace 1 sets the path, 0 adds a further ink stroke; count is in points.
  virtual int SetPoints(int index, const double* points, int count, int replace) = 0;
  virtual int SetAnnotRect(int index, int flag, double x1, double y1, double x2, double y2) = 0;
  virtual void SetTextColor(int index, double r, double g, double b) = 0;
  virtual void SetColor(int index, double r, double g, double b) = 0;
  // -1, -1, -1 removes the fill colour.
  virtual void SetFillColor(int index, double r, double g, double b) = 0;
  virtual void SetAlignment(int index, int alignment) = 0;
  virtual void SetFontSize(int index, double size) = 0;
  virtual void SetFontName(int index, const std::wstring& family) = 0;
  // style counted from 1 (1 solid ... 5 underline).
  virtual void SetBorder(int index, int style, const double* dash, int dashCount, double width) = 0;
  virtual void SetAnnotString(int index, const char* key, const std::wstring& value) = 0;
  virtual void SetAnnotName(int index, const std::string& ansiName) = 0;
  virtual void SetAnnotIcon(int index, const char* key, const std::string& name) = 0;
  virtual void SetAnnotContents(int index, const std::wstring& contents) = 0;
  virtual int CreatePopup(int index, int open, int unused, double x1, double y1, double x2, double y2) = 0;
};

}  // namespace kv::xfdf
