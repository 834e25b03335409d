// The manager's writing of its annotations into the document: each class's shape handed to the
// portable writing (AnnotPdfWriting.h), and the talk's replies as records and back.
#include <vector>

#include "annotations/AnnotPdfWriting.h"
#include "annotations/CTavroAnnotManager.h"
#include "annotations/CTavroAnnotation.h"
#include "annotations/CTavroBoxAnnot.h"
#include "annotations/CTavroFileAttachAnnot.h"
#include "annotations/CTavroFreeTextAnnot.h"
#include "annotations/CTavroHighlightAnnot.h"
#include "annotations/CTavroInkAnnot.h"
#include "annotations/CTavroLineAnnot.h"
#include "annotations/CTavroPolylineAnnot.h"
#include "annotations/CTavroRedactAnnot.h"
#include "annotations/CTavroStickyNoteAnnot.h"
#include "annotations/CTavroStrikeOutAnnot.h"
#include "annotations/CTavroUnderlineAnnot.h"
#include "annotations/editor/CPDFAnnotEditor.h"

using kv::annot::AnnotPdfShape;
using kv::annot::AnnotQuadRecord;
using kv::annot::AnnotTalkReply;

namespace {

// Reply levels carried at most: a talk tree is never this deep.
const int maxReplyDepth = 64;

// Appends to the quads already in the shape instead of replacing them, in list order and with each
// quad's six numbers unchanged.
void addQuads(const std::vector<CParallelogram>& quads, AnnotPdfShape* shape) {
  for (const CParallelogram& q : quads)
    shape->quads.push_back(AnnotQuadRecord{q.x, q.y, q.ux, q.uy, q.vx, q.vy});
}

// The shape starts with its defaults and each matching class fills in only its own fields, so a
// class that no cast recognises, or a null annotation, gives the default shape. The separate ifs
// can all apply to one annotation, while the chain from line to strike-out stops at its first
// match. A new class needs a branch here, or its geometry stays out of the shape.
AnnotPdfShape ShapeOf(CTavroAnnotation* a) {
  AnnotPdfShape shape;
  if (auto* note = dynamic_cast<CTavroStickyNoteAnnot*>(a)) {
    shape.anchorX = note->anchorX;
    shape.anchorY = note->anchorY;
  }
  if (auto* box = dynamic_cast<CTavroBoxAnnot*>(a)) {
    // The flag tells a filled innerRect from one that still holds its default.
    shape.hasInnerRect = true;
    box->GetInnerRect(shape.innerRect);
  }
  if (auto* line = dynamic_cast<CTavroLineAnnot*>(a)) {
    double x1, y1, x2, y2;
    line->GetLinePoints(&x1, &y1, &x2, &y2);
    // A path is a flat list of x, y pairs. The polyline and ink branches use the same layout:
    // points (1, 2), (3, 4) and (5, 6) become 1, 2, 3, 4, 5, 6.
    shape.paths.push_back({x1, y1, x2, y2});
  } else if (auto* poly = dynamic_cast<CTavroPolylineAnnot*>(a)) {
    std::vector<double> points;
    for (const TFPoint& p : poly->points) {
      points.push_back(p.x);
      points.push_back(p.y);
    }
    // A polyline without points still adds one empty path, whereas an ink annotation without
    // strokes adds none.
    shape.paths.push_back(points);
  } else if (auto* ink = dynamic_cast<CTavroInkAnnot*>(a)) {
    for (const std::vector<TFPoint>& stroke : ink->polylines) {
      std::vector<double> points;
      for (const TFPoint& p : stroke) {
        points.push_back(p.x);
        points.push_back(p.y);
      }
      shape.paths.push_back(points);
    }
  } else if (auto* h = dynamic_cast<CTavroHighlightAnnot*>(a)) {
    addQuads(h->quads, &shape);
  } else if (auto* u = dynamic_cast<CTavroUnderlineAnnot*>(a)) {
    addQuads(u->quads, &shape);
  } else if (auto* s = dynamic_cast<CTavroStrikeOutAnnot*>(a)) {
    addQuads(s->quads, &shape);
  }
  if (auto* text = dynamic_cast<CTavroFreeTextAnnot*>(a)) {
    shape.typewriter = text->typewriter != 0;
    shape.textColor = text->textColor;
    shape.fontSize = text->fontSize;
  }
  if (auto* redact = dynamic_cast<CTavroRedactAnnot*>(a)) {
    shape.overlayText = redact->overlayText;
    shape.overlayTextColor = redact->overlayTextColor;
    shape.overlayFontSize = redact->overlayFontSize;
    shape.blackMarkColor = redact->blackMarkColor;
    shape.repeat = redact->repeat != 0;
  }
  if (auto* file = dynamic_cast<CTavroFileAttachAnnot*>(a)) {
    shape.fileName = file->fileName;
    shape.fileDescription = file->fileDescription;
  }
  return shape;
}

// Walks the talk depth first, so out mirrors the reply tree by position. The depth test bounds the
// recursion and the stack it uses.
void CollectReplies(BookTalk* talk, std::vector<AnnotTalkReply>* out, int depth) {
  if (!talk || depth > maxReplyDepth) return;
  for (int i = 0; i < talk->GetReplyCount(); ++i) {
    BookTalk* reply = talk->GetReply(i);
    // Stops instead of skipping, because a skipped reply would shift the later records away from
    // the indexes by which StoreReplies matches them.
    if (!reply) break;
    AnnotTalkReply record;
    record.id = static_cast<LPCWSTR>(reply->GetId());
    record.text = static_cast<LPCWSTR>(reply->GetText());
    record.timeStamp = static_cast<LPCWSTR>(reply->GetTimeStamp());
    record.objNum = reply->GetObjNum();
    // The nested replies must be in the record before push_back copies it; added later, they would
    // not reach out.
    CollectReplies(reply, &record.replies, depth + 1);
    out->push_back(record);
  }
}

// The way back from CollectReplies: pairs replies with records by index alone, without comparing
// ids. The third answer to the second reply takes its number from records[1].replies[2], so the
// talk must not gain, lose or reorder replies between the two calls.
void StoreReplies(BookTalk* talk, const std::vector<AnnotTalkReply>& records, int depth) {
  if (!talk || depth > maxReplyDepth) return;
  for (int i = 0; i < talk->GetReplyCount() && i < (int)records.size(); ++i) {
    BookTalk* reply = talk->GetReply(i);
    if (!reply) break;
    reply->SetObjNum(records[(size_t)i].objNum);
    StoreReplies(reply, records[(size_t)i].replies, depth + 1);
  }
}

}  // namespace

// Answers 0 when the editor or the annotation is not of the expected class. The shape goes in by
// pointer because the writing can also hand values back through it.
int CTavroAnnotManager::CreatePdfAnnot(BookAnnotEditor* bookEditor, BookAnnotation* bookAnnot, int encoderId,
                                       int formObjNum) {
  auto* editor = dynamic_cast<CPDFAnnotEditor*>(bookEditor);
  auto* annot = dynamic_cast<CTavroAnnotation*>(bookAnnot);
  if (!editor || !annot) return 0;
  AnnotPdfShape shape = ShapeOf(annot);
  const int num = kv::annot::CreatePdfAnnot(editor, annot, &shape, encoderId, formObjNum);
  // ShapeOf never fills in the note size, so a width above 0 did not come from the note. Without
  // one the note keeps the size it has; the height is taken only together with the width.
  if (auto* note = dynamic_cast<CTavroStickyNoteAnnot*>(annot); note && shape.noteWidth > 0) {
    note->noteWidth = shape.noteWidth;
    note->noteHeight = shape.noteHeight;
  }
  return num;
}

// The shape is built anew on each call and so holds the annotation's present fields. It is a
// temporary, so unlike in CreatePdfAnnot nothing is copied back from it.
void CTavroAnnotManager::WriteAnnotToPdf(BookAnnotEditor* bookEditor, BookAnnotation* bookAnnot,
                                         bool writeProperties, bool writeContents) {
  auto* editor = dynamic_cast<CPDFAnnotEditor*>(bookEditor);
  auto* annot = dynamic_cast<CTavroAnnotation*>(bookAnnot);
  if (!editor || !annot) return;
  kv::annot::WriteAnnotToPdf(editor, annot, ShapeOf(annot), writeProperties, writeContents);
}

// The portable writing sees only records, never the BookTalk. The replies are copied out, written
// with the records open to change, and their object numbers then copied back into the talk.
int CTavroAnnotManager::WriteTalkReplies(BookAnnotEditor* bookEditor, BookAnnotation* bookAnnot,
                                         int parentObjNum, BookTalk* talk) {
  auto* editor = dynamic_cast<CPDFAnnotEditor*>(bookEditor);
  auto* annot = dynamic_cast<CTavroAnnotation*>(bookAnnot);
  if (!editor || !annot || !talk) return 0;
  std::vector<AnnotTalkReply> replies;
  CollectReplies(talk, &replies, 0);
  const int count = kv::annot::WriteTalkReplies(editor, annot, parentObjNum, &replies);
  // Runs whatever the count is, so the talk takes over the numbers the records hold after the
  // call.
  StoreReplies(talk, replies, 0);
  return count;
}
