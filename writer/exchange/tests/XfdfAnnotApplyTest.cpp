#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

#include "writer/exchange/XfdfDocument.h"
#include "writer/exchange/tests/XfdfTestEditor.h"
#include "writer/exchange/tests/XfdfTestRecords.h"
#include "writer/exchange/tests/XfdfTestTree.h"

using namespace kv::xfdf;
using namespace kv::xfdf::testing;

TEST(XfdfAnnotEditing, CollectionSkipsWhatIsNotExchanged) {
  MemoryEditor editor(2);
  editor.add(1, "Square");
  editor.add(1, "Square").flags = 0x2;  // hidden
  editor.add(1, "Link").linkLike = true;
  editor.add(1, "Stamp").linkLike = true;  // a link background
  MemAnnot& reply = editor.add(1, "Text");
  reply.strings["IRT"] = L"ref";
  MemAnnot& state = editor.add(1, "Text");
  state.strings["IRT"] = L"ref";
  state.strings["State"] = L"Accepted";
  editor.add(2, "Widget");
  editor.add(2, "Circle").flags = 0x44;
  XfdfDocument doc;
  EXPECT_EQ(doc.collectAnnots(editor, 2), 3);
  EXPECT_EQ((*doc.annots)[0]->type, annotSquare);
  EXPECT_EQ((*doc.annots)[1]->type, annotNote);
  EXPECT_EQ((*doc.annots)[2]->page, 2);
  EXPECT_EQ((*doc.annots)[2]->flags, 0x44);
}

TEST(XfdfAnnotEditing, ExportImportExportGivesTheSameElements) {
  // The nine types applied into an empty document make the source; its export is imported
  // into another empty copy, whose export must match.
  XfdfDocument records;
  fillNineTypes(records);
  MemoryEditor source(2);
  std::set<std::pair<int, int>> taken;  // one import: the two unnamed notes at one place stay two
  for (auto& a : *records.annots) {
    a->name.clear();  // new annotations, not updates of one another
    if (a->type == annotFreeText) a->defaultStyle.clear();
    a->apply(source, &taken);
  }
  XfdfDocument first;
  ASSERT_EQ(first.collectAnnots(source, 2), 10);
  MemoryEditor copy(2);
  taken.clear();
  for (const auto& a : *first.annots) EXPECT_GE(a->apply(copy, &taken), 0);
  XfdfDocument second;
  ASSERT_EQ(second.collectAnnots(copy, 2), 10);
  EXPECT_EQ(importedAttributes(second, false), importedAttributes(first, false));
  // Two quadrilaterals: 16 numbers became 8 points.
  EXPECT_EQ(copy.pages[1][0].paths[0].size(), 16u);
  // The open popup was made open, once.
  EXPECT_EQ(first.annots->at(1)->popupOpen, 1);
  EXPECT_EQ(first.annots->at(2)->popupOpen, 0);
}

TEST(XfdfAnnotEditing, ARecordNamedLikeAnAnnotationOnItsPageUpdatesIt) {
  MemoryEditor editor(1);
  MemAnnot& old = editor.add(1, "Square");
  old.nm = "shared-name";
  old.opacity = 0.25;
  auto update = record(annotSquare);
  update->page = 1;
  update->name = L"shared-name";
  update->interiorColor = 0x0000FF;
  EXPECT_EQ(update->apply(editor), 0);
  ASSERT_EQ(editor.pages[0].size(), 1u);
  const MemAnnot& updated = editor.pages[0][0];
  EXPECT_EQ(updated.rect[2], 110);
  EXPECT_EQ(updated.width, 1.5);
  EXPECT_EQ(updated.strings.at("T"), kAuthor);
  EXPECT_EQ(updated.fill[0], 1.0);
  EXPECT_EQ(updated.opacity, 0.25);  // colour and opacity stay
  EXPECT_FALSE(updated.hasColor);
}

TEST(XfdfAnnotEditing, ANameWithoutAnExactCodePageFormMatchesNothing) {
  MemoryEditor editor(1);
  editor.add(1, "Circle").nm = "??";
  XfdfAnnot record;
  record.type = annotCircle;
  record.valid = 1;
  record.name = L"\uAE40\uC120";  // converts to "??" where the code page lacks Hangul
  EXPECT_EQ(record.apply(editor), 1);
  EXPECT_EQ(editor.pages[0].size(), 2u);
  EXPECT_EQ(editor.pages[0][0].nm, "??");
}

TEST(XfdfAnnotEditing, RecordsThatCannotApplyChangeNothing) {
  MemoryEditor editor(1);
  XfdfAnnot record;
  record.type = annotSquare;
  record.page = 3;
  EXPECT_EQ(record.apply(editor), -1);
  record.page = 1;
  record.type = 4;  // no creation call for it
  EXPECT_EQ(record.apply(editor), -1);
  EXPECT_TRUE(editor.pages[0].empty());
}

TEST(XfdfAnnotEditing, FreeTextStyleAndAppearanceGoToTheirSetters) {
  MemoryEditor editor(1);
  XfdfAnnot record;
  record.type = annotFreeText;
  record.x1 = 50, record.y1 = 60, record.x2 = 10, record.y2 = 20;
  record.defaultStyle = L"font: bold 14pt Arial; text-align:center; color:#00FF00";
  record.defaultAppearance = L"0 0 1 RG 1 1 0 rg /Helv 12 Tf";
  ASSERT_EQ(record.apply(editor), 0);
  EXPECT_EQ(editor.alignment[0], 1);
  EXPECT_EQ(editor.fontSize[0], 14);
  EXPECT_EQ(editor.fontName[0], L"Arial");
  // The stroke colour of the appearance string is the text colour, its fill the colour.
  EXPECT_EQ(editor.textColor[0], (std::vector<double>{0, 0, 1}));
  EXPECT_EQ(editor.pages[0][0].color[2], 0);
  EXPECT_EQ(editor.pages[0][0].color[0], 1);
  EXPECT_EQ(editor.pages[0][0].paths[0], (std::vector<double>{10, 20, 50, 60}));
}
