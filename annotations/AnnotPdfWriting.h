// Writing viewer annotations into the document through the annotation editor: the PDF
// annotation made for a new viewer annotation by its type, its properties written back (colour,
// border width, opacity, author, talk id, dates, geometry, popup, contents), and the replies of
// its talk as reply notes. The windows manager fills the record below from its annotation
// classes and talk records and takes back what is written into it; everything here is portable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "annotations/AnnotLoadRules.h"

class AnnotationCore;
class CPDFAnnotEditor;

namespace kv::annot {

// What a class keeps beyond the common model, as the writing reads it.
struct AnnotPdfShape {
  // Sticky note: the anchor (upper-left corner) in page points.
  double anchorX = 0, anchorY = 0;
  // Rectangle, ellipse, free text, stamp, file attachment, redaction.
  bool hasInnerRect = false;
  double innerRect[4] = {0, 0, 0, 0};
  // Line: two points; polyline: its points; ink: one list per stroke (x, y pairs).
  std::vector<std::vector<double>> paths;
  // Highlight, underline, strike-out.
  std::vector<AnnotQuadRecord> quads;
  // Free text.
  bool typewriter = false;
  int32_t textColor = -1;
  double fontSize = 0;
  // Redaction.
  std::wstring overlayText;
  int32_t overlayTextColor = -1;
  double overlayFontSize = 0;
  int32_t blackMarkColor = -1;
  bool repeat = false;
  // File attachment.
  std::wstring fileName, fileDescription;
  // Note size written back after a sticky note was made (points).
  int noteWidth = 0, noteHeight = 0;
};

// One reply of a talk: its id, its default detail text, its time stamp text, the object number
// of its reply annotation (below 1: none yet; written back) and its own replies.
struct AnnotTalkReply {
  std::wstring id;
  std::wstring text;
  std::wstring timeStamp;
  int objNum = 0;
  std::vector<AnnotTalkReply> replies;
};

// The three components (0..1) of a colour reference (red in the low byte); -1 each for none.
void ColorComponents(int32_t color, double* r, double* g, double* b);

// Makes the PDF annotation of a viewer annotation that has none, by its type, then writes its
// properties. The new object number (also kept in annot->objNum), or the unchanged one for a
// type that has no PDF form here. Sets the viewer-drawn flag, the /F bits and, for a sticky
// note, shape->noteWidth and noteHeight.
int CreatePdfAnnot(CPDFAnnotEditor* editor, AnnotationCore* annot, AnnotPdfShape* shape, int encoderId,
                   int formObjNum);
// Writes properties (colour, border width, opacity, geometry, popup) when writeProperties is
// set, always /T, /NM and the two dates, the contents when writeContents is set; the bounding
// box follows the engine annotation's rectangle afterwards. Nothing when the annotation's
// object is not on its page.
void WriteAnnotToPdf(CPDFAnnotEditor* editor, AnnotationCore* annot, const AnnotPdfShape& shape,
                     bool writeProperties, bool writeContents);
// Writes the replies as reply notes under the annotation of parentObjNum on the page the caller
// locked: an existing reply of the same /NM is taken over and updated, a missing one made with
// annot's colour, subject and opacity; then their replies in turn. How many were created or
// updated, over all levels.
int WriteTalkReplies(CPDFAnnotEditor* editor, AnnotationCore* annot, int parentObjNum,
                     std::vector<AnnotTalkReply>* replies);

}  // namespace kv::annot
