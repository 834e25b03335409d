// Render workers, the UI thread and the annotation loader share the settings: CMap and map
// lookups through the caches, resident maps and accessors, all at once. Run under the
// thread sanitizer preset to check the locking.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/content/settings/EngineSettings.h"
#include "engine/content/cmap/PdfCMap.h"
#include "engine/content/cmap/ToUnicodeMap.h"
#include "engine/content/cmap/UnicodeMap.h"
#include "tests/support/ContentTestSupport.h"
#include "engine/core/base/ByteString.h"

using testsupport::ScratchDir;
using testsupport::SettingsScope;

// Eight threads make 200 rounds each. Results are counted and not asserted inside the threads, so
// a wrong answer is caught as well as a data race.
TEST(EngineSettingsThreadTest, ConcurrentLookupsThroughTheCaches) {
  ScratchDir dir;
  const int cmapCount = 6;  // more than the cache holds, so that entries come and go
  for (int i = 0; i < cmapCount; ++i) {
    // Each map sends <41> to its own number, so a cache that returns the wrong map shows up as a
    // wrong CID.
    dir.write("C" + std::to_string(i) + "-H",
              "/Base-H usecmap 1 begincidchar <41> " + std::to_string(i) + " endcidchar");
  }
  // Reached through usecmap: <8140> gives 10, so the code <8141> must give 11.
  dir.write("Base-H", "1 begincidrange <8140> <81ff> 10 endcidrange");
  for (const char* collection : {"Adobe-Korea1", "Adobe-Japan1", "Adobe-GB1", "Adobe-CNS1", "Adobe-KR"}) {
    // Code 0 maps to U+0041, so code 2 must give 0x43.
    dir.write(std::string(collection) + "-UCS2", "1 beginbfrange <0000> <00ff> <0041> endbfrange");
  }
  SettingsScope settings(
      dir.write("ovixrc", "cMapDir Test \"" + dir.path() + "\"\ntoUnicodeDir \"" + dir.path() + "\"\n"));
  std::vector<std::thread> threads;
  // One slot for each thread, sized beforehand, so the counters need no lock.
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop changes it while the thread runs.
    threads.emplace_back([&, t] {
      ByteString collection("Test");
      const char* collections[] = {"Adobe-Korea1", "Adobe-Japan1", "Adobe-GB1", "Adobe-CNS1", "Adobe-KR"};
      ByteString utf8("UTF-8");
      for (int i = 0; i < 200; ++i) {
        // The offset by t makes threads ask for different maps at the same moment.
        int which = (t + i) % cmapCount;
        ByteString name(("C" + std::to_string(which) + "-H").c_str());
        PdfCMap* cmap = settings->getCMap(&collection, &name);
        unsigned code;
        int used;
        if (!cmap || cmap->getCID("A", 1, &code, &used) != (unsigned)which ||
            cmap->getCID("\x81\x41", 2, &code, &used) != 11) {
          ++failures[t];
        }
        // A reference is released even after a wrong result, so failures do not also leak.
        if (cmap) {
          cmap->release();
        }
        ByteString coll(collections[(t * 3 + i) % 5]);
        ToUnicodeMap* map = settings->getToUnicodeFromFile(&coll);
        unsigned u[8];
        if (!map || map->mapToUnicode(2, u, 8) != 1 || u[0] != 0x43) {
          ++failures[t];
        }
        if (map) {
          // The result is ignored; the call is here to run concurrently on a shared map.
          map->looksKorean();
          map->release();
        }
        UnicodeMap* out = settings->getResidentUnicodeMap(&utf8);
        char bytes[UnicodeMap::maxBytes];
        if (out->mapUnicode(0xE9, bytes) != 2) {
          ++failures[t];
        }
        out->release();
        settings->getAntialias();
        settings->mapNameToUnicode("fi");
      }
    });
  }
  // The threads use locals by reference, so they must end before the counters are read.
  for (std::thread& th : threads) {
    th.join();
  }
  for (int t = 0; t < 8; ++t) {
    EXPECT_EQ(failures[t], 0) << "thread " << t;
  }
}
