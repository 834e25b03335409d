// The catalog's entries beside the page tree: named destinations through the Dests dictionary
// and the name tree, the base URI, embedded files and the kept objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "tests/support/DocumentTestSupport.h"
#include "tests/support/StreamTestUtil.h"

namespace {

// Object 1 the catalog with the given entries, 2 the pages, 3 the page, 4.. the given objects.
std::string catalogDoc(const std::string& entries, const std::vector<std::string>& objects = {}) {
  std::vector<std::string> all = {"<< /Type /Catalog /Pages 2 0 R " + entries + " >>",
                                  "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                  "<< /Type /Page /Parent 2 0 R >>"};
  all.insert(all.end(), objects.begin(), objects.end());
  return makePdf(all);
}

class CatalogEntries : public testing::Test {
protected:
  void SetUp() override { createRefCountLock(); }
  std::unique_ptr<TempFile> file;
  std::unique_ptr<PdfDocument> doc;
  PdfCatalog* open(const std::string& entries, const std::vector<std::string>& objects = {}) {
    file.reset(new TempFile(catalogDoc(entries, objects)));
    doc.reset(new PdfDocument(new ByteString(file->path.c_str()), nullptr));
    EXPECT_TRUE(doc->isOk());
    return doc->getCatalog();
  }
  // The destination's fit name (its second item), or "none".
  std::string dest(PdfCatalog* catalog, const std::string& name) {
    ByteString key(name.data(), (int)name.size());
    PdfObject out;
    if (!catalog->findDestObject(&key, &out)) return "none";
    PdfObject fit;
    out.getArray()->get(1, &fit);
    std::string result = fit.isName() ? fit.getName() : "?";
    fit.release();
    out.release();
    return result;
  }
};

std::string utf16(const std::string& ascii) {
  std::string out = "\xFE\xFF";
  for (char c : ascii) out += std::string(1, '\0') + c;
  return out;
}

std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out = "<";
  for (unsigned char c : bytes) out += std::string(1, digits[c >> 4]) + digits[c & 15];
  return out + ">";
}

}  // namespace

TEST_F(CatalogEntries, NamedDestinationsFromTheNameTreeAndTheDestsDictionary) {
  ErrorCapture errors;
  // A two-level tree: the kids' Limits choose the branch; one key is UTF-16.
  PdfCatalog* catalog = open(
      "/Names << /Dests 4 0 R >> /Dests << /old [3 0 R /FitH 5] /odd << /D [3 0 R /FitB] >> "
      "/bad << /S /GoTo >> /num 7 >>",
      {"<< /Kids [5 0 R 6 0 R 8 0 R] >>",
       "<< /Limits [(alpha) (kappa)] /Names [(alpha) [3 0 R /Fit] (delta) << /D [3 0 R /FitV 1] >> (kappa) 7 "
       "0 R] >>",
       "<< /Limits [(lambda) (zeta)] /Kids [9 0 R] >>", "[3 0 R /FitR 0 0 1 1]",
       "<< /Limits [" + hex(utf16("zz")) + " (zzz)] /Names [" + hex(utf16("zzy")) + " [3 0 R /FitBH 2]] >>",
       "<< /Limits [(mu) (omega)] /Names [(mu) [3 0 R /XYZ 1 2 3] (omega) (not a destination) (old) [3 0 R "
       "/Fit]] >>"});
  struct Case {
    const char* name;
    const char* fit;
  } cases[] = {
      {"alpha", "Fit"},
      {"delta", "FitV"},
      {"kappa", "FitR"},
      {"mu", "XYZ"},
      {"zzy", "FitBH"},
      // The Dests dictionary is asked first.
      {"old", "FitH"},
      {"odd", "FitB"},
      {"beta", "none"},
      {"lambda", "none"},
      {"omega", "none"},
      {"bad", "none"},
      {"num", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dest(catalog, c.name), c.fit);
  }
  EXPECT_EQ(errors.count("Bad named destination value"), 3);  // omega, bad and num
  // A UTF-16 name finds a PDFDocEncoding key and the other way round.
  EXPECT_EQ(dest(catalog, utf16("alpha")), "Fit");
  EXPECT_EQ(dest(catalog, "zzy"), "FitBH");
}

TEST_F(CatalogEntries, NameTreesThatLoopEnd) {
  PdfCatalog* catalog = open("/Names << /Dests 4 0 R >>", {"<< /Limits [(a) (z)] /Kids [4 0 R] >>"});
  EXPECT_EQ(dest(catalog, "m"), "none");
}

TEST_F(CatalogEntries, KeptObjectsAndBaseURI) {
  PdfCatalog* catalog = open(
      "/URI << /Base (http://example.org/) >> /Metadata 4 0 R /Outlines << /Count 0 >> "
      "/AcroForm << /Fields [] >> /Threads [] /OCProperties << /OCGs [] >> /StructTreeRoot << >>",
      {streamObject("<x:xmpmeta/>")});
  EXPECT_STREQ(catalog->getBaseURI()->data, "http://example.org/");
  EXPECT_TRUE(catalog->getMetadata()->isStream());
  EXPECT_TRUE(catalog->getOutlines()->isDict());
  EXPECT_TRUE(catalog->getAcroForm()->isDict());
  EXPECT_TRUE(catalog->getThreads()->isArray());
  EXPECT_TRUE(catalog->getOCProperties()->isDict());
  EXPECT_TRUE(catalog->getStructTreeRoot()->isDict());
  EXPECT_TRUE(catalog->getNameTreeDests()->isNull());
  EXPECT_EQ(catalog->getEmbeddedFiles(), nullptr);
  // Without a Base the folder of the file is the base, as a file URI on this machine.
  catalog = open("");
  std::string base = catalog->getBaseURI()->data;
  std::string folder = file->path.substr(0, file->path.find_last_of('/'));
  // A drive-letter path (C:/...) gets the slash that makes it a path on the local host.
  EXPECT_EQ(base, "file://localhost" + std::string(folder[0] == '/' ? "" : "/") + folder);
}

TEST_F(CatalogEntries, EmbeddedFiles) {
  PdfCatalog* catalog =
      open("/Names << /EmbeddedFiles << /Kids [4 0 R 5 0 R] /Names [(ignored) 6 0 R] >> >>",
           {"<< /Names [(a.txt) << /EF << /F 7 0 R >> /UF (a-unicode.txt) /F (a-short.txt) /Desc (first) >> "
            "(b.txt) << /EF << /F 7 0 R >> >> (odd)] >>",
            "<< /Names [1 << /EF << /F 7 0 R >> >> (c) << /EF << /F (direct) >> >> 2 << /EF << /F 7 0 R >> "
            "/UF (unicode.txt) >>] >>",
            "<< /EF << /F 7 0 R >> /F (never) >>", streamObject("data")});
  const std::vector<EmbeddedFileEntry*>* files = catalog->getEmbeddedFiles();
  ASSERT_NE(files, nullptr);
  std::string names;
  for (EmbeddedFileEntry* e : *files) {
    names += std::string(names.empty() ? "" : " ") + e->name->data;
    EXPECT_TRUE(e->fileSpec.isRef());
  }
  // UF wins over F; without either a string key names the file, else "?". A direct file
  // stream is no entry.
  EXPECT_EQ(names, "a-unicode.txt b.txt ? unicode.txt");
  EXPECT_STREQ((*files)[0]->description->data, "first");
  EXPECT_EQ((*files)[1]->description, nullptr);
}

TEST_F(CatalogEntries, EmbeddedFileTreeNodesAreReadOnce) {
  // Each node names its kid twice, and the deepest also the root: walked as a tree, forty
  // levels would be 2^40 visits. The shared leaf's file is listed once.
  std::vector<std::string> nodes;
  for (int n = 4; n < 44; ++n) {
    std::string kid = std::to_string(n + 1) + " 0 R ";
    nodes.push_back("<< /Kids [" + kid + (n == 43 ? "4 0 R" : kid) + "] >>");
  }
  nodes.push_back("<< /Names [(leaf.txt) << /EF << /F 45 0 R >> >>] >>");
  nodes.push_back(streamObject("data"));
  PdfCatalog* catalog = open("/Names << /EmbeddedFiles 4 0 R >>", nodes);
  const std::vector<EmbeddedFileEntry*>* files = catalog->getEmbeddedFiles();
  ASSERT_NE(files, nullptr);
  ASSERT_EQ(files->size(), 1u);
  EXPECT_STREQ((*files)[0]->name->data, "leaf.txt");
}
