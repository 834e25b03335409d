#include "tools/kvtool/DevResources.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "engine/content/settings/EngineSettings.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/DirReader.h"
#include "engine/core/base/PtrList.h"

namespace {

bool isFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Calls each(name, path) for the entries of folder (directories or files), "." names left out.
template <class Each>
void forEntries(const std::string& folder, bool directories, Each each) {
  DirReader reader(folder.c_str());
  while (DirEntry* entry = reader.getNextEntry()) {
    if (entry->name->data[0] != '.' && entry->isDirectory == directories)
      each(std::string(entry->name->data), folder + "/" + entry->name->data);
    delete entry;
  }
}

// The folder of the character collections' data (CMaps by collection in "cMap", the
// CID-to-Unicode maps in "cidToUnicode"): Ghostscript's CMap resources on this system are
// links into its "cMap", so the folder above that. Empty when there is none.
std::string collectionDataFolder() {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it("/var/lib/ghostscript/CMap", ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code bad;
    // .../cMap/COLLECTION/NAME: the folder above "cMap".
    fs::path cMap = fs::canonical(it->path(), bad).parent_path().parent_path();
    if (!bad && cMap.filename() == "cMap") return cMap.parent_path().string();
  }
  return "";
}

}  // namespace

void useDevelopmentResources(EngineSettings* settings) {
  // The system fonts (the program lists the Windows fonts folder): the subfolders of the
  // usual font trees.
  for (const char* tree : {"/usr/share/fonts/truetype", "/usr/share/fonts/opentype"}) {
    forEntries(tree, true, [&](const std::string&, const std::string& path) {
      settings->fontDirs->append(new ByteString(path.c_str()));
    });
  }
  // The CMaps and CID-to-Unicode maps of the character collections.
  const std::string collections = collectionDataFolder();
  ByteString origin("kvtool");
  if (!collections.empty()) {
    forEntries(collections + "/cMap", true, [&](const std::string& collection, const std::string& path) {
      settings->parseLine(("cMapDir " + collection + " " + path).c_str(), &origin, 0);
    });
    forEntries(collections + "/cidToUnicode", false,
               [&](const std::string& collection, const std::string& path) {
                 settings->parseLine(("cidToUnicode " + collection + " " + path).c_str(), &origin, 0);
               });
  }
  // The standard fonts: from the folder named in KAVIRO_BASE_FONTS, else the URW base 35.
  const char* baseFonts = getenv("KAVIRO_BASE_FONTS");
  for (const char* folder : {"/usr/share/fonts/X11/Type1", "/usr/share/fonts/type1/urw-base35"}) {
    if (!baseFonts && isFolder(folder)) baseFonts = folder;
  }
  settings->setupBaseFonts(baseFonts);
}
