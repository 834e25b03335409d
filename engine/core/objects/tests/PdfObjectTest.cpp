/*
 * Pins down how a PdfObject owns what it holds: texts are duplicated on copy, containers are
 * shared by reference count, and objects held by the writer are not owned. Objects are released by
 * hand, so the live counts show a missing or a double release. Fetching and source references of
 * writer-held objects go through global hooks, which the tests install and must reset to null
 * afterwards.
 */
#include "engine/core/objects/PdfObject.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/TestTempDir.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfNameText.h"

namespace {
// printTo writes to a FILE, so the text takes a detour through a temporary file. Binary mode both
// ways keeps the bytes exactly as printed.
std::string printed(const PdfObject& o) {
  TestTempDir dir;
  std::string path = dir.file("print.txt");
  FILE* f = openFileUtf8(path.c_str(), "wb");
  o.printTo(f);
  fclose(f);
  f = openFileUtf8(path.c_str(), "rb");
  std::string text;
  char buf[256];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  fclose(f);
  return text;
}
}  // namespace

TEST(PdfObjectTest, IsSixteenBytesAndStartsAsNone) {
  EXPECT_EQ(sizeof(PdfObject), 16u);
  PdfObject o;
  EXPECT_TRUE(o.isNone());
  o.release();  // releasing none only sets the tag
  EXPECT_TRUE(o.isNone());
}

TEST(PdfObjectTest, TypeNames) {
  const char* names[] = {"boolean", "integer", "real", "string", "name", "null", "array", "dictionary",
                         "stream",  "ref",     "cmd",  "error",  "eof",  "none", "xpdobj"};
  // The type value is the index into the table, so its order must follow the enum, with pdfXPDObj
  // as the last entry.
  for (int i = 0; i <= pdfXPDObj; ++i) EXPECT_STREQ(pdfObjectTypeName(i), names[i]);
}

TEST(PdfObjectTest, CopyDuplicatesTextsAndSharesContainers) {
  PdfObject s, n, c, a, copy;
  s.makeString(new ByteString("text"));
  s.copyTo(&copy);
  // Different pointers matter because each object releases its own text; the copy is released
  // first and the source must still be usable.
  EXPECT_NE(copy.getString(), s.getString());
  EXPECT_EQ(copy.getString()->compare("text"), 0);
  copy.release();
  s.release();

  n.makeName("Typ1");
  n.copyTo(&copy);
  EXPECT_NE(copy.getName(), n.getName());
  EXPECT_TRUE(copy.isName("Typ1"));
  // A prefix of the held name must not match.
  EXPECT_FALSE(copy.isName("Typ"));
  copy.release();
  n.release();

  c.makeCmd("BT");
  c.copyTo(&copy);
  EXPECT_TRUE(copy.isCommand("BT"));
  EXPECT_NE(copy.getCmd(), c.getCmd());
  copy.release();
  c.release();

  a.makeArray(nullptr);
  a.copyTo(&copy);
  EXPECT_EQ(copy.getArray(), a.getArray());
  // Both objects point at the same array, so the copy raises the count from 1 to 2 and its release
  // brings it back.
  EXPECT_EQ(a.getArray()->getRefCount(), 2);
  copy.release();
  EXPECT_EQ(a.getArray()->getRefCount(), 1);
  a.release();
}

// The names nearly every object has share one text; a longer or a shorter name, or one that
// differs in a byte, is its own copy. Either kind is released and copied alike.
TEST(PdfObjectTest, CommonNamesShareTheirTextOthersAreCopied) {
  // The flag tells whether two names made separately from the same text must end up with the same
  // pointer.
  struct Case {
    const char* text;
    bool shared;
  } cases[] = {{"Type", true},
               {"MediaBox", true},
               {"Identity-H", true},
               {"Typ", false},
               {"Types", false},
               {"type", false},
               {"", false},
               {"FontFile4", false},
               {"StructParents", true},
               {"ProcSetProcSetProcSetProcSet", false}};
  for (const Case& c : cases) {
    PdfObject a, b, copy;
    a.makeName(c.text);
    b.makeName(c.text);
    EXPECT_EQ(a.getName() == b.getName(), c.shared) << c.text;
    EXPECT_STREQ(a.getName(), c.text);
    a.copyTo(&copy);
    EXPECT_TRUE(copy.isName(c.text)) << c.text;
    // A copy of a common name keeps the shared pointer, while a copy of any other name gets a text
    // of its own.
    EXPECT_EQ(copy.getName() == a.getName(), c.shared) << c.text;
    a.release();
    b.release();
    EXPECT_TRUE(copy.isName(c.text)) << c.text;  // the copy outlives its source either way
    copy.release();
    // A text from dupNameText goes back through freeNameText, whichever kind of name it is.
    char* key = dupNameText(c.text);
    EXPECT_STREQ(key, c.text);
    freeNameText(key);
  }
}

TEST(PdfObjectTest, ReleasingBothCopiesDeletesTheDictionaryOnce) {
  int liveBefore = PdfDict::getLiveCount();
  PdfObject d, copy, value;
  d.makeDict(nullptr);
  // The dictionary takes over the strdup'd key, so the test does not free it.
  d.getDict()->add(strdup("Key"), value.makeInt(5));
  d.copyTo(&copy);
  d.release();
  EXPECT_TRUE(d.isNone());
  // Releasing d empties that object but leaves the dictionary alive, since copy still holds a
  // reference.
  EXPECT_EQ(PdfDict::getLiveCount(), liveBefore + 1);
  PdfObject out;
  EXPECT_EQ(copy.lookupInDict("Key", &out)->getInt(), 5);  // the copy is still valid
  copy.release();
  EXPECT_EQ(PdfDict::getLiveCount(), liveBefore);
}

TEST(PdfObjectTest, FetchOfRefWithoutTableIsTheRefItself) {
  PdfObject r, out;
  r.makeRef(12, 3);
  r.fetch(nullptr, &out);
  ASSERT_TRUE(out.isRef());
  EXPECT_EQ(out.getRefNum(), 12);
  EXPECT_EQ(out.getRefGen(), 3);
  PdfObject i;
  // A value that is not a reference comes through fetch unchanged, with or without a table.
  EXPECT_EQ(i.makeInt(4)->fetch(nullptr, &out)->getInt(), 4);
}

namespace {
// Plays the writer's object. The pointer is cast to XPDObj* only to be carried along, and the hook
// casts it back before use.
struct FakeHeld {
  PdfObject value;
};
// Leaves out untouched when there is no value. The test expects null in that case, so the null has
// to come from fetch and not from the hook.
void fetchHeld(XPDObj* object, PdfObject* out) {
  FakeHeld* held = (FakeHeld*)object;
  if (!held->value.isNone()) held->value.copyTo(out);
}
}  // namespace

TEST(PdfObjectTest, WriterHeldObjectsFetchThroughTheHook) {
  FakeHeld held;
  held.value.makeName("Held");
  PdfObject x, out;
  x.makeXPDObj((XPDObj*)&held);
  EXPECT_TRUE(x.fetch(nullptr, &out)->isNull());  // no writer layer installed
  xpdObjFetchHook = fetchHeld;
  EXPECT_TRUE(x.fetch(nullptr, &out)->isName("Held"));
  out.release();
  held.value.release();
  EXPECT_TRUE(x.fetch(nullptr, &out)->isNull());  // a held object without a value
  // The hook is global: left in place, it would be called for writer-held objects in later tests
  // and cast pointers that are no FakeHeld.
  xpdObjFetchHook = nullptr;
  x.release();  // not owned: nothing is freed
  EXPECT_TRUE(x.isNone());
}

TEST(PdfObjectTest, SourceReferencesOfEntries) {
  PdfObject ref, held, number;
  ref.makeRef(7, 2);
  held.makeXPDObj(nullptr);
  number.makeInt(7);
  // The impossible -1 values show whether a call that answers false has written to out.
  PdfRef out = {-1, -1};
  EXPECT_TRUE(ref.getSourceRef(&out));
  EXPECT_EQ(out.num, 7);
  EXPECT_EQ(out.gen, 2);
  out = {-1, -1};
  EXPECT_FALSE(held.getSourceRef(&out));  // no writer layer: no original
  EXPECT_FALSE(number.getSourceRef(&out));
  EXPECT_EQ(out.num, -1);
  FakeHeld object;
  held.makeXPDObj((XPDObj*)&object);
  // Answers the same reference for any object, so 12 in out can only have come from the hook.
  xpdObjOrigRefHook = [](XPDObj*, PdfRef* r) {
    *r = PdfRef{12, 0};
    return true;
  };
  EXPECT_TRUE(held.getSourceRef(&out));
  EXPECT_EQ(out.num, 12);
  xpdObjOrigRefHook = nullptr;
}

TEST(PdfObjectTest, PrintTo) {
  PdfObject a, item;
  a.makeArray(nullptr);
  // add moves the value in and leaves item as none, so the one variable serves for entry after
  // entry without a release.
  a.getArray()->add(item.makeInt(1));
  a.getArray()->add(item.makeName("A"));
  a.getArray()->add(item.makeRef(3, 0));
  EXPECT_EQ(printed(a), "[1 /A 3 0 R]");

  PdfObject d;
  d.makeDict(nullptr);
  d.getDict()->set("Type", item.makeName("Page"));
  // The array passes into the dictionary, so d.release() below frees it too and a needs no
  // release.
  d.getDict()->set("Kids", &a);
  d.getDict()->set("S", item.makeString(new ByteString("x(y")));
  d.getDict()->set("R", item.makeReal(0.5));
  d.getDict()->set("B", item.makeBool(false));
  d.getDict()->set("N", item.makeNull());
  // Entries print in the order they were set, and the parenthesis inside the string is written as
  // it stands, without an escape.
  EXPECT_EQ(printed(d), "<< /Type /Page /Kids [1 /A 3 0 R] /S (x(y) /R 0.5 /B false /N null >>");
  d.release();

  PdfObject other;
  EXPECT_EQ(printed(*other.makeCmd("Tj")), "Tj");
  other.release();
  EXPECT_EQ(printed(*other.makeError()), "<error>");
  EXPECT_EQ(printed(*other.makeEof()), "<EOF>");
  // A writer-held object prints nothing, here with a null pointer in it.
  EXPECT_EQ(printed(*other.makeXPDObj(nullptr)), "");
  other.release();
  EXPECT_EQ(printed(other), "<none>");
}
