// Annotation records of the nine exchanged types, with Korean texts, shared by the tests of the
// records and of the files.
#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "writer/exchange/XfdfDocument.h"
#include "writer/exchange/tests/XfdfTestTree.h"

namespace kv::xfdf::testing {

inline const wchar_t kKorean[] = L"\uAD6D\uC5B4 \uC218\uC5C5 \uBA54\uBAA8";  // "Korean class note"
inline const wchar_t kAuthor[] = L"\uAE40\uC120\uC0DD";

inline std::unique_ptr<XfdfAnnot> record(int type) {
  auto a = std::make_unique<XfdfAnnot>();
  a->type = type;
  a->valid = 1;
  a->page = 2;
  a->x1 = 10;
  a->y1 = 20.5;
  a->x2 = 110;
  a->y2 = 80.25;
  a->opacity = 0.5;
  a->borderWidth = 1.5;
  a->color = 0x0000FF;
  a->title = kAuthor;
  a->contents = kKorean;
  a->name = L"nm-" + std::to_wstring(type);
  a->creationDate = L"D:20261213120000+09'00'";
  a->modDate = L"D:20261213130000+09'00'";
  a->subject = L"subj";
  return a;
}

// The nine types with what each carries of its own, plus a note with an open popup.
inline void fillNineTypes(XfdfDocument& doc) {
  doc.annots = std::make_unique<XfdfAnnotList>();
  auto add = [&](std::unique_ptr<XfdfAnnot> a) { doc.annots->push_back(std::move(a)); };
  auto highlight = record(annotHighlight);
  highlight->points = {10, 80, 110, 80, 10, 60, 110, 60, 10, 50, 90, 50, 10, 30, 90, 30};
  highlight->flags = 0x44;
  add(std::move(highlight));
  auto note = record(annotNote);
  note->popupOpen = 1;
  note->popupX1 = 120, note->popupY1 = 20, note->popupX2 = 300, note->popupY2 = 140;
  note->popupFlags = 0x18;
  add(std::move(note));
  add(record(annotNote));  // no popup
  auto line = record(annotLine);
  line->lineStart[0] = 10, line->lineStart[1] = 20.5, line->lineEnd[0] = 110, line->lineEnd[1] = 80.25;
  line->dashes = {3, 1.5};
  line->borderStyle = 1;
  add(std::move(line));
  add(record(annotUnderline));
  auto square = record(annotSquare);
  square->interiorColor = 0x00FF80;
  square->borderStyle = 3;
  add(std::move(square));
  add(record(annotCircle));
  auto ink = record(annotInk);
  ink->inkList = {{10, 20, 30, 40, 50, 60}, {70, 80, 90, 100}};
  add(std::move(ink));
  add(record(annotStrikeOut));
  auto freeText = record(annotFreeText);
  freeText->intent = L"FreeTextCallout";
  freeText->defaultStyle = L"font: Helvetica 12pt; text-align:left; color:#FF0000";
  freeText->defaultAppearance = L"1 0 0 rg /Helv 12 Tf";
  freeText->color = -1;
  add(std::move(freeText));
  auto scrap = record(annotRectScrap);  // no element
  add(std::move(scrap));
}

// The file text of a document's annotations without what an import does not carry over: the
// modification date, the flags and the popup's own attributes, and with freeTextStyles the
// free-text style strings, which the real editor rebuilds from the values set.
inline std::string importedAttributes(XfdfDocument& doc, bool freeTextStyles) {
  auto root = std::make_shared<TreeNode>();
  root->name = L"xfdf";
  TreeElement element(root);
  doc.createRoot(element, true, false);
  for (auto& a : root->children.back()->children) {
    auto& attrs = a->attributes;
    attrs.erase(std::remove_if(attrs.begin(), attrs.end(),
                               [](const auto& kv) { return kv.first == L"date" || kv.first == L"flags"; }),
                attrs.end());
    auto& kids = a->children;
    kids.erase(std::remove_if(kids.begin(), kids.end(),
                              [&](const auto& c) {
                                return freeTextStyles &&
                                       (c->name == L"defaultstyle" || c->name == L"defaultappearance");
                              }),
               kids.end());
    for (auto& c : kids)
      if (c->name == L"popup") c->attributes.clear();
  }
  return serialize(*root);
}

}  // namespace kv::xfdf::testing
