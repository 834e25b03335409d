/*
 * Checks that a dictionary keeps its keys in insertion order through replacement and removal, that
 * missing keys read as null, and that the type test looks only at a direct name. Each test owns
 * the one reference it gets from new and gives it up at the end.
 */
#include "engine/core/objects/PdfDict.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/base/Memory.h"

namespace {
std::string keys(const PdfDict* d) {
  std::string s;
  for (int i = 0; i < d->getLength(); ++i) s += std::string(d->getKey(i)) + ";";
  return s;
}
}  // namespace

TEST(PdfDictTest, AddOfExistingKeyKeepsPlaceWithNewValue) {
  PdfDict* d = new PdfDict(nullptr);
  PdfObject o;
  d->add(dupCString("A"), o.makeInt(1));
  d->add(dupCString("B"), o.makeInt(2));
  d->add(dupCString("A"), o.makeName("new"));  // the old value is released, the key freed
  EXPECT_EQ(keys(d), "A;B;");
  EXPECT_TRUE(d->lookup("A", &o)->isName("new"));
  o.release();
  d->set("C", o.makeInt(3));
  d->set("B", o.makeInt(20));
  EXPECT_EQ(keys(d), "A;B;C;");
  EXPECT_EQ(d->lookup("B", &o)->getInt(), 20);
  d->decRef();
}

TEST(PdfDictTest, RemoveFindAndMissingKeys) {
  PdfDict* d = new PdfDict(nullptr);
  PdfObject o;
  for (int i = 0; i < 20; ++i) {
    char key[8];
    snprintf(key, sizeof key, "K%d", i);
    // The buffer is reused on each pass, so the dictionary has to keep its own copy of the key.
    d->set(key, o.makeInt(i));
  }
  EXPECT_EQ(d->capacity, 32);
  d->remove("K0");
  d->remove("K7");
  d->remove("absent");
  EXPECT_EQ(d->getLength(), 18);
  // Later entries move down in order: a removal that filled the gap with the last entry would show
  // K19 here.
  EXPECT_STREQ(d->getKey(0), "K1");
  EXPECT_EQ(d->find("K7"), nullptr);
  ASSERT_NE(d->find("K8"), nullptr);
  EXPECT_EQ(d->find("K8")->value.getInt(), 8);
  EXPECT_TRUE(d->lookup("K7", &o)->isNull());
  EXPECT_TRUE(d->lookupRaw("K7", &o)->isNull());
  EXPECT_EQ(d->getValueRaw(0, &o)->getInt(), 1);
  EXPECT_TRUE(d->getValueRaw(18, &o)->isNull());
  d->decRef();
}

TEST(PdfDictTest, HasTypeDoesNotResolveReferences) {
  PdfDict* d = new PdfDict(nullptr);
  PdfObject o, obj;
  EXPECT_FALSE(d->hasType("Page"));
  d->set("Type", o.makeRef(4, 0));
  EXPECT_FALSE(d->hasType("Page"));
  d->set("Type", o.makeName("Page"));
  EXPECT_TRUE(d->hasType("Page"));
  EXPECT_FALSE(d->hasType("Pages"));
  // The object is put together by hand and takes over the reference from new, so its release
  // replaces the usual decRef.
  obj.dict = d;
  obj.type = pdfDictionary;
  EXPECT_TRUE(obj.isDictOfType("Page"));
  obj.release();
}
