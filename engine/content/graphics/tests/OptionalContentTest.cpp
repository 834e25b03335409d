// Optional content: group states from the default configuration, memberships with policies and
// visibility expressions, usage events, the display order, and the limits on hostile input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/graphics/OCDisplayNode.h"
#include "engine/content/graphics/OCMembership.h"
#include "engine/content/graphics/OptionalContent.h"
#include "engine/content/graphics/OptionalContentGroup.h"
#include "engine/core/base/ByteString.h"
#include "tests/support/DocumentTestSupport.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/StreamTestUtil.h"

namespace {

// Objects 2 to 6 are the groups A, B, C, D, E; C and D are off by default; E is hidden for
// viewing by its usage.
std::vector<std::string> groupObjects(const std::string& config) {
  return {
      "<< /Type /Catalog /OCProperties << /OCGs [2 0 R 3 0 R 4 0 R 5 0 R 6 0 R] /D << " + config +
          " >> >> >>",
      "<< /Type /OCG /Name (A) >>",
      "<< /Type /OCG /Name (B) >>",
      "<< /Type /OCG /Name (C) >>",
      "<< /Type /OCG /Name (D) >>",
      "<< /Type /OCG /Name (E) /Usage << /View << /ViewState /OFF >> /Print << /PrintState /ON >> >> >>",
  };
}

struct Doc {
  std::string bytes;
  FixtureTable table;
  OptionalContent oc;
  explicit Doc(const std::vector<std::string>& objects)
      : bytes(makePdf(objects)), table(bytes), oc(table.get()) {}
  int visible(int num) {
    PdfObject ref;
    ref.makeRef(num, 0);
    OCMembership* m = oc.getMembership(&ref);
    if (!m) return -1;
    int v = m->isVisible();
    m->decRef();
    return v;
  }
};

}  // namespace

TEST(OptionalContent, MembershipsFollowPoliciesAndExpressions) {
  struct Case {
    const char* membership;
    int visible;  // -1: no membership
  } cases[] = {
      {"<< /Type /OCMD /OCGs [2 0 R 4 0 R] /P /AnyOn >>", 1},
      {"<< /Type /OCMD /OCGs [4 0 R 5 0 R] /P /AnyOn >>", 0},
      {"<< /Type /OCMD /OCGs [4 0 R 5 0 R] >>", 0},
      {"<< /Type /OCMD /OCGs [2 0 R 3 0 R] /P /AllOn >>", 1},
      {"<< /Type /OCMD /OCGs [2 0 R 4 0 R] /P /AllOn >>", 0},
      {"<< /Type /OCMD /OCGs [2 0 R 3 0 R] /P /AnyOff >>", 0},
      {"<< /Type /OCMD /OCGs [2 0 R 4 0 R] /P /AnyOff >>", 1},
      {"<< /Type /OCMD /OCGs [4 0 R 5 0 R] /P /AllOff >>", 1},
      {"<< /Type /OCMD /OCGs [2 0 R 4 0 R] /P /AllOff >>", 0},
      {"<< /Type /OCMD /OCGs 4 0 R /P /AllOff >>", 1},
      {"<< /Type /OCMD /OCGs 4 0 R /P /Strange >>", 0},
      {"<< /Type /OCMD /OCGs [] /P /AllOn >>", 1},
      {"<< /Type /OCMD /OCGs [99 0 R] >>", 1},
      {"<< /Type /OCMD /VE [/Not 4 0 R] /OCGs [4 0 R] >>", 1},
      {"<< /Type /OCMD /VE [/Not 2 0 R] >>", 0},
      {"<< /Type /OCMD /VE [/And 2 0 R [/Not 4 0 R] [/Or 4 0 R 3 0 R]] >>", 1},
      {"<< /Type /OCMD /VE [/And 2 0 R [/Or 4 0 R 5 0 R]] >>", 0},
      {"<< /Type /OCMD /VE [/Or 4 0 R 5 0 R] >>", 0},
      {"<< /Type /OCMD /VE [/Or 4 0 R 99 0 R [/Not 5 0 R]] >>", 1},
      // An And with no usable operand is dropped: the content stays visible.
      {"<< /Type /OCMD /VE [/And 99 0 R] /OCGs [4 0 R] >>", 1},
      {"<< /Type /OCMD /VE [/Not 2 0 R 3 0 R] >>", 1},
      {"<< /Type /OCMD /VE [/Xor 4 0 R] >>", 1},
      {"<< /Type /OCG /Name (new and on) >>", 1},
      {"<< /Type /OCG >>", -1},
      {"<< /Type /Other >>", -1},
      {"[2 0 R]", -1},
  };
  std::vector<std::string> objects = groupObjects("/OFF [4 0 R 5 0 R]");
  for (const Case& c : cases) objects.push_back(c.membership);
  ErrorCapture errors;
  Doc doc(objects);
  EXPECT_EQ(doc.visible(2), 1);
  EXPECT_EQ(doc.visible(4), 0);
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    SCOPED_TRACE(cases[i].membership);
    EXPECT_EQ(doc.visible(7 + (int)i), cases[i].visible);
  }
  // States are read at each call: switching C on changes the answer of a kept membership.
  PdfObject ref;
  ref.makeRef(8, 0);  // AnyOn over C and D
  OCMembership* m = doc.oc.getMembership(&ref);
  EXPECT_FALSE(m->isVisible());
  doc.oc.findGroup(4, 0)->state = 1;
  EXPECT_TRUE(m->isVisible());
  m->decRef();
}

TEST(OptionalContent, MembershipsOfOneReferenceAreShared) {
  std::vector<std::string> objects = groupObjects("");
  objects.push_back("<< /Type /OCMD /OCGs [2 0 R] >>");
  Doc doc(objects);
  PdfObject ref;
  ref.makeRef(7, 0);
  OCMembership* first = doc.oc.getMembership(&ref);
  OCMembership* second = doc.oc.getMembership(&ref);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->getRefCount(), 3);  // two callers and the cache
  EXPECT_EQ(doc.oc.findCachedMembership(7, 0), first);
  first->decRef();
  second->decRef();
  // A direct dictionary is the caller's alone.
  PdfObject direct;
  doc.table->fetch(7, 0, &direct);
  OCMembership* own = doc.oc.getMembership(&direct);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, first);
  EXPECT_EQ(own->getRefCount(), 1);
  own->decRef();
  direct.release();
}

TEST(OptionalContent, DefaultConfigurationUsageEventsAndReset) {
  ErrorCapture errors;
  Doc doc(
      groupObjects("/OFF [4 0 R 77 0 R] /AS [<< /Event /View /Category [/View /Zoom] /OCGs [6 0 R 3 0 R] >> "
                   "<< /Event /Print /Category [/Foo] /OCGs [2 0 R 99 0 R] >> << /Category [/View] >>]"));
  EXPECT_EQ(errors.count("Invalid OCG reference in OFF array in default viewing OCCD"), 1);
  EXPECT_EQ(errors.count("Missing or invalid Event in OC Usage Application Dictionary"), 1);
  EXPECT_EQ(doc.oc.getNumGroups(), 5);
  EXPECT_EQ(doc.oc.getNumUsageApplications(), 2);
  auto states = [&] {
    std::string s;
    for (int i = 0; i < doc.oc.getNumGroups(); ++i) s += doc.oc.getGroup(i)->state ? '1' : '0';
    return s;
  };
  EXPECT_EQ(states(), "11011");
  doc.oc.applyUsageEvent("View");  // E's view state is OFF; B gives no state and stays on
  EXPECT_EQ(states(), "11010");
  doc.oc.applyUsageEvent("Print");  // an unknown category switches A off
  EXPECT_EQ(states(), "01010");
  doc.oc.applyUsageEvent("Export");
  EXPECT_EQ(states(), "01010");
  errors.clear();
  doc.oc.resetStates();
  EXPECT_EQ(states(), "11011");
  EXPECT_TRUE(errors.empty());
}

TEST(OptionalContent, MissingConfigurationLeavesEverythingOn) {
  ErrorCapture errors;
  std::vector<std::string> objects = groupObjects("");
  objects[0] = "<< /Type /Catalog /OCProperties << /OCGs [2 0 R 3 0 R 9 0 R] >> >>";
  Doc doc(objects);
  EXPECT_EQ(errors.count("Missing or invalid default viewing OCCD"), 1);
  EXPECT_EQ(doc.oc.getNumGroups(), 2);
  EXPECT_EQ(doc.oc.getDisplayRoot()->getNumKids(), 0);
  Doc none({"<< /Type /Catalog >>"});
  EXPECT_EQ(none.oc.getNumGroups(), 0);
  EXPECT_NE(none.oc.getDisplayRoot(), nullptr);
}

// Labels of a display tree, nested in brackets.
static std::string tree(const OCDisplayNode* node) {
  std::string s = node->label ? std::string(node->label->data) : "-";
  if (node->group) s += "*";
  if (!node->kids.empty()) {
    s += "[";
    for (size_t i = 0; i < node->kids.size(); ++i) s += (i ? " " : "") + tree(node->kids[i]);
    s += "]";
  }
  return s;
}

TEST(OptionalContent, OrderArrayMakesTheDisplayTree) {
  struct Case {
    const char* order;
    const char* tree;
  } cases[] = {
      {"[2 0 R [3 0 R 4 0 R] 5 0 R]", "-[A*[B* C*] D*]"},
      {"[[3 0 R] 2 0 R]", "-[-[B*] A*]"},
      {"[(Layers) 2 0 R [(Sub) 3 0 R] [4 0 R [5 0 R]]]", "Layers[A* Sub[B* C*[D*]]]"},
      {"[(Empty)]", "Empty"},
      {"[]", "-"},
      {"[2 0 R 88 0 R /Name 6 0 R]", "-[A* E*]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    Doc doc(groupObjects(std::string("/Order ") + c.order));
    EXPECT_EQ(tree(doc.oc.getDisplayRoot()), c.tree);
  }
}

TEST(OptionalContent, DeepAndSharedStructuresAreCut) {
  ErrorCapture errors;
  std::vector<std::string> objects = groupObjects("/Order 20 0 R");
  // 7: a visibility expression nested 60 levels deep.
  std::string ve = "2 0 R";
  for (int i = 0; i < 60; ++i) ve = "[/Not " + ve + "]";
  objects.push_back("<< /Type /OCMD /VE " + ve + " /OCGs [4 0 R] >>");
  // 8: an expression whose 40 levels each name the next one twice (2^40 leaves).
  objects.push_back("<< /Type /OCMD /VE 30 0 R >>");
  while (objects.size() < 19) objects.push_back("null");
  // 20: an Order array that contains itself.
  objects.push_back("[2 0 R 20 0 R]");
  while (objects.size() < 29) objects.push_back("null");
  for (int i = 0; i < 40; ++i)
    objects.push_back("[/And " + std::to_string(31 + i) + " 0 R " + std::to_string(31 + i) + " 0 R]");
  objects.push_back("[/Not 2 0 R]");
  Doc doc(objects);
  EXPECT_GE(errors.count("Loop detected in optional content order"), 1);
  EXPECT_EQ(doc.visible(7), 1);  // the expression is dropped, the OCGs entry is not read
  EXPECT_GE(errors.count("Loop detected in optional content visibility expression"), 1);
  EXPECT_NE(doc.visible(8), -1);
  EXPECT_EQ(errors.count("Optional content visibility expression is too large"), 1);
}
