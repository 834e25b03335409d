// Web and mail addresses written in page text: which words give an address, the address to
// open, and the quads that cover only the address.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/base/RefCountLock.h"
#include "text/CTextSelection.h"
#include "text/CTextService.h"
#include "text/tests/TextFixture.h"

namespace {

using texttest::show;
using texttest::TextDoc;
using texttest::utf8;

class WebAddressTest : public testing::Test {
protected:
  void SetUp() override { createRefCountLock(); }
  fonttest::ConfiguredSettings settings{""};
};

// A null list reads as no addresses, so a case that expects none passes whether the service
// returns null or an empty list.
std::vector<std::string> addresses(PtrList* found) {
  std::vector<std::string> out;
  for (int i = 0; found && i < found->length; ++i) {
    CTextSelection* s = (CTextSelection*)found->items[i];
    out.push_back(utf8(s->text, s->textLength));
  }
  return out;
}

// The caller owns both the list and its selections. Each selection is deleted through its real
// type before the list goes; a null list is accepted.
void release(PtrList* found) {
  for (int i = 0; found && i < found->length; ++i) delete (CTextSelection*)found->items[i];
  delete found;
}

TEST_F(WebAddressTest, AddressesOfWords) {
  struct Case {
    const char* name;
    const char* word;
    std::vector<std::string> expected;
  } cases[] = {
      {"scheme, host, path and a comma", "http://school.example/book/7,", {"http://school.example/book/7"}},
      {"www in brackets", "(www.school.example)", {"http://www.school.example"}},
      {"www alone", "www.", {}},
      {"mail without a dot in the host", "pupil@school", {}},
      {"mail", "pupil@school.example", {"mailto:pupil@school.example"}},
      {"user ending in a dot", "pupil.@school.example", {}},
      {"user starting with a dot", ".pupil@school.example", {}},
      {"capital scheme", "HTTP://SCHOOL.EXAMPLE", {}},
      {"two markers, two hits",
       "http://www.school.example",
       {"http://www.school.example", "http://www.school.example"}},
      {"mailto marker and its @",
       "mailto:me@school.example",
       {"mailto:me@school.example", "mailto:me@school.example"}},
      // The address runs from the marker to the end of the domain.
      {"other characters before the user",
       "mailto:a+b@school.example",
       {"mailto:a+b@school.example", "mailto:a+b@school.example"}},
      {"ftp", "ftp://files.example/a.pdf", {"ftp://files.example/a.pdf"}},
  };
  for (const Case& c : cases) {
    // Words on both sides show that an address stays within its own word.
    TextDoc doc({show("F1", 12, 72, 700, std::string("See ") + c.word + " today")});
    ASSERT_TRUE(doc.ok());
    PtrList* found = doc.service->FindWebAddresses(1, nullptr);
    EXPECT_EQ(addresses(found), c.expected) << c.name;
    release(found);
  }
}

TEST_F(WebAddressTest, QuadsCoverTheAddressAndPatternsChoose) {
  TextDoc doc({show("F1", 12, 72, 700, "(www.school.example) and http://other.example")});
  ASSERT_TRUE(doc.ok());
  PtrList* found = doc.service->FindWebAddresses(1, nullptr);
  ASSERT_NE(found, nullptr);
  ASSERT_EQ(found->length, 2);
  CTextSelection* first = (CTextSelection*)found->items[0];
  ASSERT_EQ(first->quads->length, 1);
  double box[4];
  first->GetBoundingBox(box);
  // The bracket is 0.333 of the font size wide in Helvetica, so the box starts at 72 + 3.996 =
  // 75.996 rather than at the word's edge.
  EXPECT_NEAR(box[0], 72 + 0.333 * 12, 0.01);  // after the '('
  // Character 0 is the bracket and the address has 18 characters, so it runs from 1 up to, but not
  // including, 19.
  EXPECT_EQ(first->anchor.startChar, 1);
  EXPECT_EQ(first->anchor.endChar, 19);
  release(found);

  // Only the markers asked for.
  std::u16string only = u"http://";
  // The service reads the markers as 16-bit units ended by a zero, which has to be appended
  // because the iterators copy only the string's own characters.
  std::vector<uint16_t> patterns(only.begin(), only.end());
  patterns.push_back(0);
  found = doc.service->FindWebAddresses(1, patterns.data());
  // The www address on the same line is missing here, since its marker wasn't asked for.
  EXPECT_EQ(addresses(found), std::vector<std::string>{"http://other.example"});
  release(found);
  // The document has a single page; asking for page 2 gives null rather than an empty list.
  EXPECT_EQ(doc.service->FindWebAddresses(2, nullptr), nullptr);
}

}  // namespace
