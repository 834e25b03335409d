// Viewer annotations written into the document through the editor (see AnnotPdfWriting.h).
#include "annotations/AnnotPdfWriting.h"

#include <cmath>

#include "annotations/AnnotDates.h"
#include "annotations/AnnotationCore.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/document/annots/PdfAnnot.h"
#include "platform/os/AnsiText.h"

namespace kv::annot {

namespace {

// The 0..255 channels of a colour reference; -1 each for none.
void channels(int32_t color, int* r, int* g, int* b) {
  // Must be tested before the masking: all bits of -1 are set, so it would otherwise come out as
  // 255 in each channel, which is white.
  if (color == -1) {
    *r = *g = *b = -1;
    return;
  }
  *r = color & 0xFF;
  *g = (color >> 8) & 0xFF;
  *b = (color >> 16) & 0xFF;
}

// A null result tells CreatePdfAnnot that the type is not made by the general markup call and
// needs one of its own branches, or none.
const char* markupSubtype(int type) {
  switch (type) {
    case kAnnotTypeHighlight:
      return "Highlight";
    case kAnnotTypeLine:
      return "Line";
    case kAnnotTypePolyline:
      return "PolyLine";
    case kAnnotTypeUnderline:
      return "Underline";
    case kAnnotTypeRectangle:
      return "Square";
    case kAnnotTypeEllipse:
      return "Circle";
    case kAnnotTypeInk:
      return "Ink";
    case kAnnotTypeStrikeOut:
      return "StrikeOut";
    case kAnnotTypeFreeText:
      return "FreeText";
    default:
      return nullptr;
  }
}

bool hasInnerRectGeometry(int type) {
  return type == kAnnotTypeRectangle || type == kAnnotTypeEllipse || type == kAnnotTypeFreeText ||
         type == kAnnotTypeStamp || type == kAnnotTypeFileAttach || type == kAnnotTypeRedact;
}

// A time as a PDF date text string.
ByteString* dateText(int64_t time) { return new ByteString(FormatPdfDateText(time).c_str()); }

// Whether the annotation's /NM reads as the text.
bool nameIs(CPDFAnnotEditor* editor, int index, const std::wstring& id) {
  // The name and its wide copy both belong to this function. The comparison is finished before the
  // copy is freed, and an annotation without a name matches nothing.
  ByteString* name = editor->GetAnnotName(index);
  if (!name) return false;
  wchar_t* text = pdfTextToNewWide(name);
  delete name;
  const bool same = id == text;
  delete[] text;
  return same;
}

}  // namespace

// The reverse of the loader's packing: 0x0080FF gives 1, 128 / 255 = 0.502 and 0. No colour is
// passed on as -1 in all three.
void ColorComponents(int32_t color, double* r, double* g, double* b) {
  int cr, cg, cb;
  channels(color, &cr, &cg, &cb);
  *r = cr < 0 ? -1 : cr / 255.0;
  *g = cg < 0 ? -1 : cg / 255.0;
  *b = cb < 0 ? -1 : cb / 255.0;
}

// Works in two passes: a create call picked by type gives the object number, then WriteAnnotToPdf
// fills in the rest through that number. If creation fails, annot->objNum keeps its previous value
// and is returned.
int CreatePdfAnnot(CPDFAnnotEditor* editor, AnnotationCore* annot, AnnotPdfShape* shape, int encoderId,
                   int formObjNum) {
  if (!editor || !annot || !shape) return 0;
  // Only the last three decimal digits choose the kind, so 1012 is handled like 12.
  const int type = annot->type % 1000;
  double box[4];
  annot->GetBBox(box);
  int r, g, b;
  channels(annot->color, &r, &g, &b);
  const double opacity = annot->opacity / 100.0;
  const std::wstring contents = annot->contents, subject = annot->subject;
  editor->LockPage(annot->page);
  int num = 0;
  bool handled = true;
  if (const char* subtype = markupSubtype(type)) {
    num = editor->CreateMarkupAnnot(subtype, r, g, b, contents.c_str(), subject.c_str(), box[0], box[1],
                                    box[2], box[3], opacity);
    annot->viewerDrawn = 0;
  } else if (type == kAnnotTypeStickyNote) {
    // A note is placed by its anchor point, not by its box, and the call takes no size.
    num = editor->CreateTextAnnot(r, g, b, contents.c_str(), subject.c_str(), shape->anchorX, shape->anchorY,
                                  opacity);
    double rect[4] = {box[0], box[1], box[2], box[3]};
    int index = num > 0 ? editor->FindAnnotByRef(num) : -1;
    // Asks for the rectangle the new note really has, as its size goes back to the caller in
    // shape. The box of the annotation serves only if the note cannot be found.
    if (index >= 0) editor->GetAnnotRect(index, &rect[0], &rect[1], &rect[2], &rect[3], false);
    // Notes are drawn by the viewer; further down this leads to the engine's copy being marked
    // removed.
    annot->viewerDrawn = 1;
    shape->noteWidth = (int)(rect[2] - rect[0]);
    shape->noteHeight = (int)(rect[3] - rect[1]);
  } else if (type == kAnnotTypeStamp) {
    // With an encoder the stamp is made from an image, without one from the form object
    // formObjNum.
    if (encoderId != 0)
      num = editor->CreateImageStamp(encoderId, contents.c_str(), subject.c_str(), box[0], box[1], box[2],
                                     box[3], opacity);
    else if (editor->GetDocument())
      num = editor->CreateFormStamp(formObjNum, contents.c_str(), subject.c_str(), box[0], box[1], box[2],
                                    box[3], opacity);
    annot->viewerDrawn = 0;
  } else if (type == kAnnotTypeFileAttach) {
    std::string ansi;
    osWideToAnsiExact(shape->fileName, ansi);
    num = editor->CreateFileAttachment(encoderId, ansi.c_str(), shape->fileName.c_str(),
                                       shape->fileDescription.c_str(), r, g, b, contents.c_str(),
                                       subject.c_str(), box[0], box[1], opacity);
    annot->viewerDrawn = 0;
  } else if (type == kAnnotTypeRedact) {
    num = editor->CreateMarkupAnnot("Redact", r, g, b, contents.c_str(), subject.c_str(), box[0], box[1],
                                    box[2], box[3], opacity);
    int index = num > 0 ? editor->FindAnnotByRef(num) : -1;
    // These entries are set by index, so the annotation has to exist and be found first.
    if (index >= 0) {
      double cr, cg, cb;
      editor->SetAnnotBool(index, "Repeat", shape->repeat);
      editor->SetAnnotStringW(index, "OverlayText", shape->overlayText.c_str());
      editor->SetFontSize(index, (int)shape->overlayFontSize);
      ColorComponents(shape->overlayTextColor, &cr, &cg, &cb);
      editor->SetTextColor(index, cr, cg, cb);
      ColorComponents(shape->blackMarkColor, &cr, &cg, &cb);
      editor->SetInteriorColorEntry(index, cr, cg, cb);
    }
    annot->viewerDrawn = 0;
  } else {
    handled = false;
  }
  if (handled && num > 0) {
    annot->objNum = num;
    const int index = editor->FindAnnotByRef(num);
    if (index >= 0 && annot->viewerDrawn) editor->MarkAnnotRemoved(index);
    // The low 12 bits come from the document and the higher ones stay the viewer's own: 0x51004
    // with document flags 0x024 becomes 0x51024. If the annotation is not found, the low bits
    // become 0.
    annot->flags =
        (annot->flags & ~0xFFFu) | (uint32_t)(index >= 0 ? editor->GetAnnotFlags(index) & 0xFFF : 0);
    if (index >= 0 && annot->HasFillColor()) {
      double fr, fg, fb;
      ColorComponents(annot->fillColor, &fr, &fg, &fb);
      editor->SetFillColor(index, fr, fg, fb);
    }
    if (index >= 0 && type == kAnnotTypeFreeText) {
      // This is the /IT name by which the loader recognises a typewriter text again.
      if (shape->typewriter || annot->IsTypewriter()) editor->SetAnnotIcon(index, "IT", "FreeTextTypeWriter");
      double tr, tg, tb;
      ColorComponents(shape->textColor, &tr, &tg, &tb);
      editor->SetTextColor(index, tr, tg, tb);
      editor->SetFontSize(index, shape->fontSize);
    }
  }
  // The page is released here because WriteAnnotToPdf locks it again by itself.
  if (editor->GetDocument()) editor->UnlockPage();
  if (!handled) return annot->objNum;
  // Contents are left out, since the create calls above already received them.
  WriteAnnotToPdf(editor, annot, *shape, true, false);
  return annot->objNum;
}

// Author, name and both dates are written on every call; the two switches cover only the
// appearance with its geometry and pop-up, and the contents.
void WriteAnnotToPdf(CPDFAnnotEditor* editor, AnnotationCore* annot, const AnnotPdfShape& shape,
                     bool writeProperties, bool writeContents) {
  if (!editor || !annot) return;
  editor->LockPage(annot->page);
  const int index = annot->objNum > 0 ? editor->FindAnnotByRef(annot->objNum) : -1;
  // An annotation without an object number, or one not found on its page, is left alone without
  // any report.
  if (index < 0) {
    if (editor->GetDocument()) editor->UnlockPage();
    return;
  }
  const int type = annot->type % 1000;
  if (writeProperties) {
    double r, g, b;
    ColorComponents(annot->color, &r, &g, &b);
    editor->SetColor(index, r, g, b);
    const double width = annot->GetLineWidth();
    if (width != editor->GetBorderWidth(index)) {
      double dash[32];
      int dashes = editor->GetBorderDash(index, nullptr);
      // Style and dashes are read back and passed along, as SetBorder takes them together with the
      // width. A pattern of more than 32 entries would not fit the buffer and is written as none.
      dashes = dashes > 0 && dashes <= 32 ? editor->GetBorderDash(index, dash) : 0;
      editor->SetBorder(index, editor->GetBorderStyle(index), dash, dashes, width);
    }
    const double opacity = annot->opacity / 100.0;
    if (opacity != editor->GetOpacity(index)) editor->SetOpacity(index, opacity);
  }
  editor->SetAnnotStringW(index, "T", annot->author.c_str());
  editor->SetAnnotNameW(index, annot->talkId.c_str());
  if (writeProperties) {
    if (type == kAnnotTypeHighlight || type == kAnnotTypeUnderline || type == kAnnotTypeStrikeOut) {
      std::vector<double> points;
      for (const AnnotQuadRecord& q : shape.quads) {
        // Restores the corner order that readClassGeometry reads. The quad {10, 20, 0, 10, 50, 0}
        // gives the upper corners (10,30), (60,30) and the lower ones (10,20), (60,20).
        const double upper[4] = {q.ox + q.vx, q.oy + q.vy, q.ox + q.vx + q.hx, q.oy + q.vy + q.hy};
        const double lower[4] = {q.ox, q.oy, q.ox + q.hx, q.oy + q.hy};
        points.insert(points.end(), upper, upper + 4);
        points.insert(points.end(), lower, lower + 4);
      }
      if (!points.empty()) editor->SetPoints(index, points.data(), (int)points.size() / 2, true);
    } else if (type == kAnnotTypeStickyNote) {
      double rect[4];
      annot->GetBBox(rect);
      editor->GetAnnotRect(index, &rect[0], &rect[1], &rect[2], &rect[3], false);
      const double w = rect[2] - rect[0], h = rect[3] - rect[1];
      // Moves the note but keeps its size, with the anchor as its upper left corner: a 20 by 20
      // note at anchor (100, 700) gets the rectangle 100, 680, 120, 700.
      editor->SetAnnotRect(index, false, shape.anchorX, shape.anchorY - h, shape.anchorX + w, shape.anchorY);
    } else if (type == kAnnotTypeLine || type == kAnnotTypePolyline) {
      // A line needs at least two points, which is four numbers; with fewer, the points in the
      // document stay as they are.
      if (!shape.paths.empty() && shape.paths[0].size() >= 4)
        editor->SetPoints(index, shape.paths[0].data(), (int)shape.paths[0].size() / 2, true);
    } else if (type == kAnnotTypeInk) {
      bool first = true;
      for (const std::vector<double>& stroke : shape.paths) {
        if (stroke.size() < 2) continue;
        // The last argument is true for the first stroke really written and false for those after
        // it. A stroke skipped as too short does not use it up.
        editor->SetPoints(index, stroke.data(), (int)stroke.size() / 2, first);
        first = false;
      }
    } else if (hasInnerRectGeometry(type)) {
      double inner[4];
      if (shape.hasInnerRect)
        memcpy(inner, shape.innerRect, sizeof inner);
      else
        annot->GetInnerRect(inner);
      // Orders the corners whichever way the rectangle was drawn: {50, 80, 10, 20} is written as
      // (10, 20) and (50, 80).
      const double points[4] = {std::fmin(inner[0], inner[2]), std::fmin(inner[1], inner[3]),
                                std::fmax(inner[0], inner[2]), std::fmax(inner[1], inner[3])};
      editor->SetPoints(index, points, 2, true);
    }
    if (annot->popupWidth > 0 && annot->popupHeight > 0) {
      // popupTop is the upper edge, so the height is subtracted: left 100, top 700 and 150 by 120
      // give 100, 580, 250, 700. Without a positive size the pop-up is not touched.
      const double x0 = annot->popupLeft, y0 = annot->popupTop - annot->popupHeight;
      const double x1 = annot->popupLeft + annot->popupWidth, y1 = annot->popupTop;
      const int popup = editor->GetPopupRef(index);
      // An existing pop-up is moved and updated; a new one is made only when the annotation refers
      // to none.
      if (popup < 1) {
        editor->CreatePopup(index, annot->popupShown, x0, y0, x1, y1);
      } else {
        const int popupIndex = editor->FindAnnotByRef(popup);
        editor->SetAnnotRect(popupIndex, false, x0, y0, x1, y1);
        editor->SetAnnotBool(popupIndex, "Open", annot->popupShown != 0);
      }
    }
  }
  if (writeContents) editor->SetAnnotContents(index, annot->contents.c_str());
  // The dates go last: every edit above stamps /M with the present moment.
  editor->SetAnnotString(index, "CreationDate", dateText(annot->creationTime));
  editor->SetAnnotString(index, "M", dateText(annot->modificationTime));
  double rect[4];
  // The edits above can change the rectangle, so the viewer's box is taken back from the document
  // at the end.
  if (editor->GetAnnotRect(index, &rect[0], &rect[1], &rect[2], &rect[3], false))
    annot->SetBBox(rect[0], rect[1], rect[2], rect[3]);
  if (editor->GetDocument()) editor->UnlockPage();
}

// Returns how many replies were created or updated, nested ones included. Replies that already
// have an object number are not rewritten, but their own replies are still visited.
int WriteTalkReplies(CPDFAnnotEditor* editor, AnnotationCore* annot, int parentObjNum,
                     std::vector<AnnotTalkReply>* replies) {
  if (!editor || !annot || !replies) return 0;
  const int parent = editor->FindAnnotByRef(parentObjNum);
  std::vector<int> existing;
  if (parent >= 0) {
    const int n = editor->GetReplies(parent, nullptr, 0);
    existing.resize((size_t)(n > 0 ? n : 0));
    if (n > 0) editor->GetReplies(parent, existing.data(), n);
  }
  int count = 0;
  for (AnnotTalkReply& reply : *replies) {
    if (reply.objNum < 1) {
      const int64_t stamp = ParseTimeStamp(reply.timeStamp.c_str());
      int found = -1;
      for (int num : existing) {
        const int index = editor->FindAnnotByRef(num);
        // Looks for a reply with the same name already under this parent, so that one present in
        // the document is updated and not added a second time.
        if (index >= 0 && nameIs(editor, index, reply.id)) {
          found = index;
          reply.objNum = num;
          break;
        }
      }
      if (found >= 0) {
        editor->SetAnnotContents(found, reply.text.c_str());
        // Set after the contents, because that edit stamps /M itself. The creation date of the
        // existing reply is kept.
        editor->SetAnnotString(found, "M", dateText(stamp));
        ++count;
      } else {
        int r, g, b;
        channels(annot->color, &r, &g, &b);
        const int num = editor->CreateReply(parent, r, g, b, reply.text.c_str(), annot->subject.c_str(),
                                            annot->opacity / 100.0);
        // If no positive number comes back, the reply still counts as unwritten: its own replies
        // are skipped, and a later call tries again.
        reply.objNum = num;
        const int index = num > 0 ? editor->FindAnnotByRef(num) : -1;
        if (index >= 0) {
          editor->SetAnnotNameW(index, reply.id.c_str());
          editor->SetAnnotString(index, "CreationDate", dateText(stamp));
          editor->SetAnnotString(index, "M", dateText(stamp));
          ++count;
        }
      }
    }
    // Goes one level down with this reply as the parent, which is why it needs its number first.
    // One new reply with one new answer adds 2 to the count.
    if (reply.objNum > 0) count += WriteTalkReplies(editor, annot, reply.objNum, &reply.replies);
  }
  return count;
}

}  // namespace kv::annot
