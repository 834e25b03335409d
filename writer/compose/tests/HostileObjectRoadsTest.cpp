// Every road that walks a document's objects, run over documents whose one object (or one
// object stream) would cost far more than its file: opening with the outline, named
// destinations, fetching every object, page export with the form fields of the pages, and
// the full save. Each ends with the bomb failed and reported and the rest of the document
// usable; a save or export that needs the bomb fails and leaves its target as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/outline/PdfOutline.h"
#include "platform/os/File.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/HostileObjects.h"
#include "tests/support/TestTempDir.h"
#include "writer/compose/PageComposer.h"
#include "writer/fullsave/XTavroWriter.h"
#include "writer/update/tests/UpdateTestSupport.h"

namespace {

const long long kRoadBudget = 1 << 20;

// A scale at which each bomb passes the budget both in its decoded bytes and in its objects
// (manyObjects stays within it: its objects are many, not large).
int hostileScale(ObjectBomb kind) {
  switch (kind) {
    case ObjectBomb::hugeArray:
      return 1 << 20;
    case ObjectBomb::hugeDict:
      return 150000;
    case ObjectBomb::manySmall:
      return 200000;
    case ObjectBomb::deepNesting:
      return 400000;
    case ObjectBomb::manyObjects:
      return 20000;
  }
  return 0;
}

}  // namespace

TEST(HostileObjectRoads, EveryRoadEndsWithTheBombFailedAndTheRestUsable) {
  for (const ObjectBombCase& c : objectBombCases) {
    SCOPED_TRACE(c.name);
    const bool bomb = c.kind != ObjectBomb::manyObjects;
    std::string path = tempFile(std::string("hostile-") + c.name + ".pdf");
    writeWholeFile(path, hostileObjectFile(c.kind, hostileScale(c.kind)));
    ErrorCapture errors;
    EditSession s(path, nullptr, kRoadBudget);
    ASSERT_TRUE(s.doc->isOk());
    CrossRefTable* table = s.table();
    EXPECT_EQ(table->objectBudget, kRoadBudget);

    // The outline reads its one item; the item's Next (the bomb) ends the list.
    ASSERT_NE(s.doc->getOutline(), nullptr);
    ASSERT_NE(s.doc->getOutline()->getItems(), nullptr);
    EXPECT_EQ(s.doc->getOutline()->getItems()->size(), 1u);

    // The name tree finds "a" and walks through the bomb among its kids for a name it lacks.
    ByteString a("a"), missing("zz");
    PdfObject dest;
    EXPECT_TRUE(s.doc->getCatalog()->findDestObject(&a, &dest));
    dest.release();
    EXPECT_FALSE(s.doc->getCatalog()->findDestObject(&missing, &dest));
    dest.release();

    // Every object: the bomb alone fails, as an over-budget error, again on a second fetch.
    int over = 0, dicts = 0;
    for (int n = 1; n < table->size; ++n) {
      PdfObject v;
      table->fetch(n, 0, &v);
      over += v.isOverBudget() ? 1 : 0;
      dicts += v.isDict() ? 1 : 0;
      v.release();
    }
    EXPECT_EQ(over, bomb ? 1 : 0);
    EXPECT_GE(dicts, 7);
    PdfObject again = s.fetch(hostileBombNum);
    EXPECT_EQ(again.isOverBudget(), bomb);
    again.release();
    if (bomb)
      EXPECT_TRUE(errors.has("Object 20 needs more than") || errors.has("Object stream 21"))
          << errors.joined();

    // The page's export (with its form field) copies the page keys, the bomb among them: it
    // fails and makes no file.
    std::string out = tempFile("hostile-export.pdf");
    remove(out.c_str());
    {
      PageComposer composer(s.updater.get(), 0);
      std::vector<int> ranges = {1, 1};
      EXPECT_EQ(composer.extractPages(&ranges, out.c_str()), bomb ? 0 : 1);
      EXPECT_EQ(osFileStatus(out.c_str(), nullptr, nullptr), !bomb);
    }

    // The full save fails with its code and says which object; the target keeps its bytes.
    std::string saved = tempFile("hostile-saved.pdf");
    writeWholeFile(saved, "earlier contents");
    errors.clear();
    {
      createRefCountLock();
      PdfOpenOptions options;
      options.objectBudget = kRoadBudget;
      XTavroWriter writer;
      ASSERT_EQ(writer.open(new PdfDocument(new ByteString(path.c_str()), options)), 0);
      int result = writer.writeToFile(saved.c_str());
      EXPECT_EQ(result, bomb ? (int)xtwObjectOverBudget : (int)xtwOk);
      if (bomb) {
        EXPECT_EQ(readWholeFile(saved), "earlier contents");
        EXPECT_TRUE(errors.has("Object 20 is too large")) << errors.joined();
      } else {
        EXPECT_NE(readWholeFile(saved).find("%%EOF"), std::string::npos);
      }
    }
  }
}
