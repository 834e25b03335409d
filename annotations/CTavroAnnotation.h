// The viewer's own object for one annotation that it shows, selects, moves, edits, exports or
// imports. It mirrors a PDF annotation of the open document through that annotation's object
// number (0 while it lives only in the viewer). The common model and the capabilities are the
// portable AnnotationCore; this class adds the texts as the application keeps them, the
// "Annotation" XML element, and drawing and hit testing over the book: the look is the PDF
// appearance that the engine renders, which the annotation keeps as one image per scale
// (its appearance image). It is also what the book sees of an annotation (BookAnnotation).
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <msxml2.h>

#include "annotations/AnnotationCore.h"
#include "book/BookManagers.h"
#include "platform/mfc/base/CString.h"

class CPDFBook;
class PageImage;

class CTavroAnnotation : public AnnotationCore, public BookAnnotation {
public:
  // The defaults of AnnotationCore, the process's Windows user name as the author.
  CTavroAnnotation();
  ~CTavroAnnotation() override;

  // --- what the book asks ---
  int GetPage() override { return page; }
  int GetObjNum() override { return objNum; }
  int GetFlags() override { return (int)flags; }
  void SetFlags(int value) override { flags = (uint32_t)value; }
  void SetContents(LPCWSTR text) override { AnnotationCore::SetContents(text); }
  void SetTalkId(LPCWSTR id) override { AnnotationCore::SetTalkId(id); }
  CString GetTalkId() override { return CString(talkId.c_str()); }
  bool GetBoundingBox(double* rect) override;
  // 0 no toggle layer, 1 an enabled one, 2 a disabled one.
  int GetToggleLayerState() override;
  int GetOpacity() override { return opacity; }
  // The drag-and-drop kind, -1 without the record.
  int GetLinkedRecordKind() override;
  // The viewer draws it over the page itself.
  bool HasAppearanceMarker() override { return viewerDrawn != 0; }
  CStringA GetAppearanceXml() override { return ToXmlString(); }
  CString GetContents() override { return CString(contents.c_str()); }
  void ReadFromXml(const char* xml) override { FromXmlString(xml); }
  void SetPage(int value) override { page = value; }

  // --- drawing and hit testing (the book's Draw is the first) ---
  // Draws on a graphics whose origin is the page image's top-left corner at dpi (0 or less:
  // the book's current resolution).
  void Draw(CPDFBook* book, Gdiplus::Graphics* graphics, float dpi) override;
  // Draws into an image that holds the whole page.
  virtual void DrawToImage(CPDFBook* book, Gdiplus::Image* image);
  // Over the page as the view shows it (target null), or into the page drawn in target turned
  // by rotation (printing, thumbnails).
  virtual void DrawOnDC(CPDFBook* book, HDC dc, const RECT* target, int rotation, BOOL noSmoothing);
  // The pop-up snapshot, unscaled at 80 % opacity.
  virtual void DrawPopup(CPDFBook* book, HDC dc, const RECT* target, int rotation);
  // For a client point: -1 nothing, 0 to 7 a handle, 8 the body.
  virtual int HitTest(CPDFBook* book, int x, int y);
  // With the dc's current pen and brush.
  virtual void DrawSelectionFrame(CPDFBook* book, HDC dc, const RECT* rect);
  virtual void DrawHandles(CPDFBook* book, HDC dc);
  virtual CString GetCaption();

  // --- the "Annotation" element ---
  // The annotation as a stand-alone UTF-8 document; empty when no document can be made.
  virtual CStringA ToXmlString();
  // Writes the attributes onto element and appends the Author, Subject and Popup children
  // (and the class's own element); 1.
  virtual int WriteXml(IXMLDOMDocument* doc, IXMLDOMElement* element);
  // -1 when the text does not parse (nothing changes), 0 when it has no "Annotation" root,
  // else ReadXml's answer.
  virtual int FromXmlString(const char* text);
  // Reads the element's attributes and children; missing ones keep or default the fields. 1.
  virtual int ReadXml(IXMLDOMElement* element);

  // --- the appearance image ---
  // The image (owned by the annotation) for scalePercent of the current zoom, found in the
  // book's cache, rendered now (allowSynchronous, or right after a flush of changes) or asked
  // of a render worker; null when there is none yet, or the box has no image size.
  Gdiplus::Bitmap* GetAppearanceImage(CPDFBook* book, bool allowSynchronous, int scalePercent);
  // Drops the image; with a book and an object number, the book's layer images of it too.
  void ReleaseAppearanceImage(CPDFBook* book);
  int GetCachedScale() const { return cachedScale; }

  // --- plain fields as application text ---
  CString GetAuthor() const { return CString(author.c_str()); }
  CString GetSubject() const { return CString(subject.c_str()); }
  // Takes the bitmap (may be null), deleting the one held.
  void SetPopupSnapshot(HBITMAP bitmap);
  HBITMAP GetPopupSnapshot() const { return popupSnapshot; }

protected:
  // The page's rectangle in the book's client area at the current zoom; a fixed-size one is
  // anchored at its top-left corner with its size at 100 %. Normalised.
  RECT ClientRect(CPDFBook* book);
  // The page's width in points as its images are laid (its own rotation applied); 0 unknown.
  static double PageWidthPoints(CPDFBook* book, int page);
  // Keeps a copy of the book's image (whose cache lock the caller releases).
  void KeepCopy(PageImage* image, int scale);

  HBITMAP popupSnapshot = nullptr;
  Gdiplus::Bitmap* cachedImage = nullptr;
  int cachedScale = 0;
};
