/*
 * Checks how a flat list of field names and values turns into a tree of nested field elements and
 * back. A name is split at its dots, so b.c becomes field c inside field b, and reading joins the
 * segments again. The tests build lists with listOf, write them through written, read them back
 * and compare them as name and value pairs; hand-made trees cover input that the writer would not
 * produce.
 */
#include "writer/exchange/XfdfFieldList.h"

#include <gtest/gtest.h>

#include "writer/exchange/tests/XfdfTestTree.h"

using namespace kv::xfdf;
using namespace kv::xfdf::testing;

namespace {

using Flat = std::vector<std::pair<std::wstring, std::wstring>>;

Flat flatOf(const XfdfFieldList& list) {
  Flat out;
  for (const auto& f : list.fields) out.emplace_back(f->name, f->value);
  return out;
}

XfdfFieldList listOf(const Flat& flat) {
  XfdfFieldList list;
  for (const auto& [n, v] : flat) list.fields.push_back(std::make_unique<XfdfField>(n, v));
  return list;
}

std::shared_ptr<TreeNode> written(const Flat& flat) {
  auto fields = std::make_shared<TreeNode>();
  fields->name = L"fields";
  TreeElement element(fields);
  listOf(flat).write(element);
  return fields;
}

// Form double over a list of pairs. Indices are not checked, so callers must stay below
// GetFieldCount.
class NameValueModel : public XfdfFormModel {
public:
  explicit NameValueModel(Flat f) : flat(std::move(f)) {}
  int GetFieldCount() override { return static_cast<int>(flat.size()); }
  std::wstring GetFieldName(int i) override { return flat[i].first; }
  std::wstring GetFieldValue(int i) override { return flat[i].second; }
  Flat flat;
};

}  // namespace

TEST(XfdfFieldList, NamesSharingTheirFirstSegmentWriteOneTreeAndReadBack) {
  const Flat flat = {{L"a", L"1"}, {L"b.c", L"2"}, {L"b.d.e", L"3"}, {L"b.f", L""}};
  // b is opened once for its three fields, and the empty value of b.f still gets a value element.
  auto fields = written(flat);
  EXPECT_EQ(serialize(*fields),
            "<fields><field name=\"a\"><value>1</value></field>"
            "<field name=\"b\"><field name=\"c\"><value>2</value></field>"
            "<field name=\"d\"><field name=\"e\"><value>3</value></field></field>"
            "<field name=\"f\"><value></value></field></field></fields>");
  EXPECT_EQ(flatOf(XfdfFieldList(TreeElement(fields))), flat);
}

TEST(XfdfFieldList, TheFirstOfDuplicateNamesWinsAndALeadingDotIsPartOfTheName) {
  // p comes after p.q, when a field p with children exists already, so its value is dropped.
  const Flat flat = {{L"x", L"first"}, {L"x", L"second"}, {L".lead", L"v"}, {L"p.q", L"1"}, {L"p", L"lost"}};
  auto fields = written(flat);
  EXPECT_EQ(flatOf(XfdfFieldList(TreeElement(fields))),
            (Flat{{L"x", L"first"}, {L".lead", L"v"}, {L"p.q", L"1"}}));
  // The second x is dropped on writing, so .lead is child 1. Its name is not split into an empty
  // segment and lead.
  EXPECT_EQ(fields->children[1]->attributes[0].second, L".lead");
}

TEST(XfdfFieldList, ReadingOtherProducersTrees) {
  auto fields = std::make_shared<TreeNode>();
  fields->name = L"fields";
  fields->addText(L"\n  ");
  fields->addText(L" a comment ", true);
  // Both a value and field children: only the children are read.
  TreeNode* both = fields->add(L"field")->set(L"name", L"both");
  both->add(L"value")->addText(L"ignored");
  both->add(L"field")->set(L"name", L"kid")->add(L"value")->addText(L"k");
  // No name: its value belongs to the parent's name.
  TreeNode* parent = fields->add(L"field")->set(L"name", L"parent");
  parent->addText(L"text between");
  parent->add(L"field")->add(L"value")->addText(L"pv");
  // No value child: an empty value.
  fields->add(L"field")->set(L"name", L"novalue");
  EXPECT_EQ(flatOf(XfdfFieldList(TreeElement(fields))),
            (Flat{{L"both.kid", L"k"}, {L"parent", L"pv"}, {L"novalue", L""}}));
}

TEST(XfdfFieldList, HostileDepthsAreCut) {
  // Nesting far deeper than any form: read only down to the cap, without deep recursion.
  auto fields = std::make_shared<TreeNode>();
  fields->name = L"fields";
  TreeNode* at = fields.get();
  for (int i = 0; i < 2000; ++i) at = at->add(L"field")->set(L"name", L"n");
  at->add(L"value")->addText(L"deep");
  // The only value lies below the cap, so an empty list shows that reading stopped before it.
  EXPECT_TRUE(XfdfFieldList(TreeElement(fields)).fields.empty());
  // A name of many segments is not built into a tree as deep.
  std::wstring name = L"a";
  for (int i = 0; i < 10000; ++i) name += L".a";
  // The name has 10001 segments. It is left out as a whole, and the field after it is still
  // written.
  auto out = written({{name, L"v"}, {L"ok", L"1"}});
  EXPECT_EQ(flatOf(XfdfFieldList(TreeElement(out))), (Flat{{L"ok", L"1"}}));
}

TEST(XfdfFieldList, CollectsTheModelsFieldsInOrder) {
  NameValueModel model({{L"name.first", L"김"}, {L"age", L"12"}});
  EXPECT_EQ(flatOf(*XfdfFieldList::collect(model)), model.flat);
}
