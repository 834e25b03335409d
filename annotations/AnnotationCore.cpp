/*
 * Keeps the plain data of one annotation consistent: its setters order the box corners, turn null
 * text into empty text and bound the dash array. The dash style is not stored as a number; setting
 * a preset writes the border style and lengths, and reading it matches those lengths against the
 * presets again. Property copying goes through the virtual capability calls, so a derived class
 * decides which values it takes.
 */
#include "annotations/AnnotationCore.h"

#include <algorithm>
#include <ctime>

#include "annotations/AnnotStyles.h"
#include "annotations/AnnotTexts.h"

using namespace kv::annot;

AnnotationCore::AnnotationCore() { creationTime = modificationTime = (int64_t)time(nullptr); }

AnnotationCore::~AnnotationCore() = default;

void AnnotationCore::GetInnerRect(double* rect) { GetBBox(rect); }

int AnnotationCore::CopyProperties(AnnotationCore* source) {
  if (!source) return 1;
  color = source->color;
  opacity = source->opacity;
  SetLineWidth(source->GetLineWidth());
  if (HasFillColor()) fillColor = source->fillColor;
  subject = source->subject;
  contents = source->contents;
  SetDashStyle(source->GetDashStyle());
  // The names are copied as text, without the lookup SetLineEnding makes, so a name outside the
  // known styles survives the copy.
  startLineEnding = source->startLineEnding;
  endLineEnding = source->endLineEnding;
  return 1;
}

bool AnnotationCore::CanMove() { return (flags & (kAnnotFlagReadOnly | kAnnotFlagLocked)) == 0; }

int AnnotationCore::MoveBy(double dx, double dy) {
  if (!CanMove()) return 0;
  // Both corners shift by the same amount, so the order SetBBox set up is kept.
  box[0] += dx;
  box[2] += dx;
  box[1] += dy;
  box[3] += dy;
  return 1;
}

void AnnotationCore::SetAuthor(const wchar_t* text) { author = text ? text : L""; }
void AnnotationCore::SetSubject(const wchar_t* text) { subject = text ? text : L""; }
void AnnotationCore::SetContents(const wchar_t* text) { contents = text ? text : L""; }
void AnnotationCore::SetTalkId(const wchar_t* text) { talkId = text ? text : L""; }

void AnnotationCore::GetBBox(double* rect) const { std::copy(box, box + 4, rect); }

void AnnotationCore::SetBBox(double x0, double y0, double x1, double y1) {
  box[0] = std::min(x0, x1);
  box[1] = std::min(y0, y1);
  box[2] = std::max(x0, x1);
  box[3] = std::max(y0, y1);
}

void AnnotationCore::SetDashArray(const double* lengths, int count) {
  std::fill(dashArray, dashArray + kMaxDashCount, 0.0);
  // A null pointer counts as zero lengths whatever count says, and a count of 12 is cut to 10.
  count = lengths ? std::clamp(count, 0, kMaxDashCount) : 0;
  std::copy(lengths, lengths + count, dashArray);
  dashCount = count;
}

int AnnotationCore::GetDashArray(double* lengths) const {
  // dashCount is a public field, so it is bounded again before it sizes the copy; lengths needs
  // room for kMaxDashCount values.
  const int count = std::clamp(dashCount, 0, kMaxDashCount);
  std::copy(dashArray, dashArray + count, lengths);
  return count;
}

void AnnotationCore::SetDashStyle(int style) {
  const double* lengths = nullptr;
  const int count = DashPreset(style, &lengths);
  if (count == 0) {
    borderStyle = 0;
    dashCount = 0;
    return;
  }
  borderStyle = 1;
  SetDashArray(lengths, count);
}

int AnnotationCore::GetDashStyle() const {
  if (borderStyle == 0) return 0;
  return MatchDashPreset(dashArray, std::clamp(dashCount, 0, kMaxDashCount));
}

void AnnotationCore::SetLineEnding(int which, int n) {
  const wchar_t* name = LineEndingName(n);
  if (which < 0 || which > 1 || !name) return;
  (which == 0 ? startLineEnding : endLineEnding) = name;
}

int AnnotationCore::GetLineEnding(int which) const {
  if (which < 0 || which > 1) return -1;
  return LineEndingNumber((which == 0 ? startLineEnding : endLineEnding).c_str());
}

std::wstring AnnotationCore::CaptionText() const { return kv::annot::CaptionText(author, modificationTime); }
