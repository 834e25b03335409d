// Attachments: listed from files the peer attached and from hand-written name trees, and a
// file written through the update layer that the peer lists and extracts byte for byte.
#include "writer/update/EmbeddedFiles.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <string>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/stream/Stream.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"
#include "writer/encoders/CEncoder.h"
#include "writer/update/tests/UpdateTestSupport.h"

namespace {

// The list borrows the session's pointers, so the session has to outlive it. Giving it the updater
// and writer as well as the document lets a test list attachments that are not saved yet.
EmbeddedFileList ListOf(EditSession& s) {
  EmbeddedFileList list;
  list.doc = s.doc;
  list.updater = s.updater.get();
  list.writer = s.writer.get();
  return list;
}

// Takes over the string and deletes it, so a getter's result can be passed straight in. The copy
// goes by length, which keeps zero bytes.
std::string Text(ByteString* s) {
  if (!s) return "(none)";
  std::string out(s->data, static_cast<size_t>(s->length));
  delete s;
  return out;
}

// What the list says of entry i, one line.
std::string Describe(EmbeddedFileList& list, int i) {
  std::string line = Text(list.getName(i)) + " | " + Text(list.getDescription(i)) + " | " +
                     Text(list.getCreationDate(i)) + " | " + Text(list.getModDate(i)) + " | " +
                     std::to_string(list.getSize(i));
  PdfObject stream;
  // The contents are added only when getFileStream reports success. A line that ends after the
  // size thus means that no stream was found, which differs from an empty file.
  if (list.getFileStream(i, &stream)) line += " | " + decoded(stream.getStream());
  stream.release();
  return line;
}

}  // namespace

TEST(EmbeddedFileList, ReadsAHandWrittenTree) {
  TestTempDir dir;
  const std::string path = dir.path("tree.pdf");
  // The objects are numbered from 5: 5 and 7 are the files, 6 and 8 their Filespecs, 9 the root of
  // the tree, 10 and 11 its leaves. The root names itself and names leaf 10 twice. Leaf 11 mixes
  // odd pairs with a good one and ends in a key without a value.
  writeWholeFile(
      path, pageWithContent(
                "",
                {"<< /Type /EmbeddedFile /Params << /Size 5 /CreationDate (D:2020) /ModDate (D:2021) >> "
                 "/Length 5 >>\n"
                 "stream\nhello\nendstream",
                 "<< /Type /Filespec /F (a.txt) /Desc (first) /EF << /F 5 0 R >> >>",
                 "<< /Length 3 /Params << /Size 0 >> >>\nstream\nabc\nendstream",
                 "<< /F (b.txt) /EF << /F 7 0 R >> >>", "<< /Kids [10 0 R 11 0 R 9 0 R 10 0 R] >>",
                 "<< /Names [(a) 6 0 R (b) 8 0 R] >>",
                 "<< /Names [(c) << /F (direct) /EF << /F 5 0 R >> >> /notakey 6 0 R (d) 6 0 R (odd)] >>"},
                "/Contents 4 0 R", "/Names << /EmbeddedFiles 9 0 R >>"));
  EditSession s(path);
  ASSERT_EQ(s.opened, 0);
  EmbeddedFileList list = ListOf(s);
  // The self-reference and the second visit of the first leaf are passed over.
  EXPECT_EQ(list.getCount(), 4);
  EXPECT_EQ(Describe(list, 0), "a | first | D:2020 | D:2021 | 5 | hello");
  // The recorded Size is 0 while the stream holds 3 bytes, and the answer is 3: a zero is not
  // taken as the file's size.
  EXPECT_EQ(Describe(list, 1), "b | (none) | (none) | (none) | 3 | abc");
  // An entry that yields nothing still keeps its index, so "d" stays at 3. Callers must be ready
  // for a counted entry with no name and no stream.
  EXPECT_EQ(Describe(list, 2), "(none) | (none) | (none) | (none) | 0");
  EXPECT_EQ(Describe(list, 3), "d | first | D:2020 | D:2021 | 5 | hello");
  // 4 is one past the last entry. This index and -1 are answered like an empty entry.
  EXPECT_EQ(Describe(list, 4), "(none) | (none) | (none) | (none) | 0");
  EXPECT_EQ(Describe(list, -1), "(none) | (none) | (none) | (none) | 0");
}

TEST(EmbeddedFileList, NoTreeOrAHostileOneGivesNothing) {
  TestTempDir dir;
  // In turn: no Names at all, a Names dictionary without EmbeddedFiles, a tree whose only kid is
  // itself, and kids of the wrong types. The third would never end in a walk that did not remember
  // the nodes it had visited.
  const std::string cases[] = {"", "/Names 5 0 R", "/Names << /EmbeddedFiles 5 0 R >>",
                               "/Names << /EmbeddedFiles << /Kids [<< /Names 7 >> 3] >> >>"};
  for (const std::string& entries : cases) {
    SCOPED_TRACE(entries);
    const std::string path = dir.path("none.pdf");
    writeWholeFile(path, pageWithContent("", {"<< /Kids [5 0 R] >>"}, "/Contents 4 0 R", entries));
    EditSession s(path);
    EmbeddedFileList list = ListOf(s);
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_EQ(Describe(list, 0), "(none) | (none) | (none) | (none) | 0");
  }
  EmbeddedFileList empty;
  EXPECT_EQ(empty.getCount(), 0);
  // Without a document or an updater there is nowhere to write, and the answer is a null chain.
  EmbeddedFileWriter writer;
  EXPECT_EQ(writer.writeEmbeddedFile(1, nullptr, nullptr), nullptr);
}

TEST(EmbeddedFileList, ListsWhatThePeerAttached) {
  if (!haveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  TestTempDir dir;
  const std::string base = dir.path("base.pdf");
  writeWholeFile(base, pageWithContent("0 0 1 rg 10 10 20 20 re f"));
  std::string big;
  // 251 is prime, so the values run through 0 to 250 in a scattered order that repeats every 251
  // bytes. Zero bytes and line ends are among them, which would expose handling as text.
  for (int i = 0; i < 30000; ++i) big += static_cast<char>((i * 7919) % 251);
  const std::string one = dir.write("one.txt", "first file\n");
  const std::string two = dir.write("two.bin", big);
  const std::string path = dir.path("attached.pdf");
  std::string report;
  ASSERT_TRUE(runCommand("qpdf " + shellQuote(base) + " --add-attachment " + shellQuote(one) +
                             " --key=one.txt --description='The first' --creationdate=D:20200102030405Z"
                             " --moddate=D:20210102030405Z -- --add-attachment " +
                             shellQuote(two) + " --key=two.bin -- " + shellQuote(path) + " 2>&1",
                         &report))
      << report;
  EditSession s(path);
  EmbeddedFileList list = ListOf(s);
  ASSERT_EQ(list.getCount(), 2);
  EXPECT_EQ(Describe(list, 0),
            "one.txt | The first | D:20200102030405Z | D:20210102030405Z | 11 | first file\n");
  // No dates were given for this file and qpdf fills in the current time, so only the name, size
  // and data can be compared.
  EXPECT_EQ(Text(list.getName(1)), "two.bin");
  EXPECT_EQ(list.getSize(1), 30000);
  PdfObject stream;
  ASSERT_EQ(list.getFileStream(1, &stream), 1);
  EXPECT_EQ(decoded(stream.getStream()), big);
  stream.release();
}

TEST(EmbeddedFileWriter, AWrittenFileIsListedAndExtractedByThePeer) {
  TestTempDir dir;
  const std::string path = dir.path("attach.pdf");
  writeWholeFile(path, pageWithContent("0 0 1 rg 10 10 20 20 re f"));
  std::string bytes;
  // The i / 7 term shifts the pattern every seven bytes, so it does not simply repeat every 256,
  // and a lost or swapped chunk would show.
  for (int i = 0; i < 100000; ++i) bytes += static_cast<char>((i * 31 + i / 7) & 0xFF);
  {
    EditSession s(path);
    EmbeddedFileWriter files;
    files.doc = s.doc;
    files.updater = s.updater.get();
    // The total size is stated before any data is written, so it has to match what the loop then
    // sends.
    CEncoder* chain = files.writeEmbeddedFile(static_cast<int>(bytes.size()), "D:20240102030405", "");
    ASSERT_NE(chain, nullptr);
    // 100000 bytes go out as 40960, 40960 and 18080, so the chain has to carry its state from one
    // write to the next.
    for (size_t at = 0; at < bytes.size(); at += 40960) {
      const int n = static_cast<int>(std::min<size_t>(40960, bytes.size() - at));
      ASSERT_EQ(chain->write(bytes.data() + at, n), n);
    }
    // The chain has to be finished before its data can be used as a stream; from here on the
    // stream is the handle to the file.
    Stream* stream = s.updater->finishStream(chain);
    ASSERT_NE(stream, nullptr);
    XPDObj* file = s.writer->newObject();
    PdfObject value;
    value.makeStream(stream);
    file->setValue(&value);
    XPDObj* spec = addFileSpec(s.writer.get(), "data.bin", L"\ub370\uc774\ud130.bin", L"", file);
    ASSERT_NE(spec, nullptr);
    // The test puts the Filespec dictionary into the catalog's name tree, as the book's command does.
    XPDObj* root = s.writer->getObject(s.table()->rootNum, s.table()->rootGen);
    ASSERT_TRUE(root && root->value && root->value->isDict());
    PdfObject names, tree, pairs, item;
    // Built from the inside out: the key and its Filespec, then the tree node, then the Names
    // dictionary. The Filespec goes in as a link to the writer object, because it has no place in
    // the saved file yet.
    pairs.makeArray(s.table());
    pairs.getArray()->add(item.makeString(new ByteString("data.bin")));
    pairs.getArray()->add(item.makeXPDObj(spec));
    tree.makeDict(s.table());
    tree.getDict()->set("Names", &pairs);
    names.makeDict(s.table());
    names.getDict()->set("EmbeddedFiles", &tree);
    root->value->getDict()->set("Names", &names);

    EmbeddedFileList list = ListOf(s);
    ASSERT_EQ(list.getCount(), 1);
    // Read before the save, so the list has to follow links to writer objects. After reopening,
    // the same line has to come from ordinary references.
    EXPECT_EQ(Describe(list, 0), "data.bin | (none) | D:20240102030405 | (none) | 100000 | " + bytes);
    ASSERT_EQ(s.updater->saveUpdateInfo(nullptr, 1), 1);
  }
  // An empty description is not written.
  EXPECT_EQ(readWholeFile(path).find("/Desc"), std::string::npos);
  EditSession reopened(path);
  EmbeddedFileList list = ListOf(reopened);
  ASSERT_EQ(list.getCount(), 1);
  EXPECT_EQ(Describe(list, 0), "data.bin | (none) | D:20240102030405 | (none) | 100000 | " + bytes);
  // A plain return and not a skip, since the checks above have already tested the engine's own
  // reading.
  if (!haveTool("qpdf")) return;
  std::string out;
  EXPECT_EQ(runCommandStatus("qpdf --check " + shellQuote(path) + " 2>&1", &out), 0) << out;
  ASSERT_TRUE(runCommand("qpdf --list-attachments " + shellQuote(path), &out));
  EXPECT_NE(out.find("data.bin"), std::string::npos) << out;
  ASSERT_TRUE(runCommand("qpdf --show-attachment=data.bin " + shellQuote(path), &out));
  // Compared inside EXPECT_TRUE so that a mismatch prints the size and not 100000 raw bytes.
  EXPECT_TRUE(out == bytes) << out.size();
}

// An attachment whose data is damaged hands out what decoded and says so, so that a save of it
// can refuse to pass a damaged file off as whole; sound data says nothing.
TEST(EmbeddedFileList, DamagedDataReportsItsDamageAfterWhatDecoded) {
  std::string body;
  // The numbers do not repeat within these lines, so the text does not shrink to almost nothing
  // and half of the packed data still decodes to a useful length.
  for (int i = 0; body.size() < 20000; ++i) body += "line " + std::to_string(i * 7919 % 10007) + "\n";
  // compressBound gives room for the worst case. compress2 then sets size to the length really
  // used, and the string is cut to it.
  uLongf size = compressBound((uLong)body.size());
  std::string packed(size, '\0');
  ASSERT_EQ(compress2((Bytef*)&packed[0], &size, (const Bytef*)body.data(), (uLong)body.size(), 9), Z_OK);
  packed.resize(size);
  // Hex keeps the packed bytes printable inside the object's text; the byte 0x78 becomes "78". The
  // closing > marks the end of the hex data and is counted in Length.
  auto hexStream = [](const std::string& data) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : data) hex += {digits[c >> 4], digits[c & 15]};
    hex += '>';
    return "<< /Type /EmbeddedFile /Filter [/ASCIIHexDecode /FlateDecode] /Length " +
           std::to_string(hex.size()) + " >>\nstream\n" + hex + "\nendstream";
  };
  std::string badCheck = packed;
  // A zlib stream ends with a checksum of the plain data. Changing its last byte leaves the packed
  // data intact, so the whole text decodes and only the check fails.
  badCheck.back() ^= 0x21;
  // Error code and completeness are separate: a wrong checksum reports damage although the text is
  // whole.
  struct {
    const char* name;
    std::string data;
    int code;
    bool whole;
  } cases[] = {
      {"sound", packed, 0, true},
      {"cut short", packed.substr(0, packed.size() / 2), streamErrDamaged, false},
      {"wrong check", badCheck, streamErrDamaged, true},
  };
  TestTempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.path("damaged.pdf");
    writeWholeFile(path,
                   pageWithContent("",
                                   {hexStream(c.data), "<< /Type /Filespec /F (a.txt) /EF << /F 5 0 R >> >>",
                                    "<< /Names [(a) 6 0 R] >>"},
                                   "/Contents 4 0 R", "/Names << /EmbeddedFiles 7 0 R >>"));
    EditSession s(path);
    ASSERT_EQ(s.opened, 0);
    EmbeddedFileList list = ListOf(s);
    ASSERT_EQ(list.getCount(), 1);
    PdfObject stream;
    ASSERT_TRUE(list.getFileStream(0, &stream));
    const std::string got = decoded(stream.getStream());
    // Asked after the data has been read to its end, because a cut or a wrong checksum shows only
    // there.
    EXPECT_EQ(stream.getStream()->getErrorCode(), c.code);
    if (c.whole) {
      EXPECT_EQ(got, body);
    } else {
      // The bounds rule out both an empty answer and a full one. The comparison below then shows
      // that what was handed out is a true beginning of the text, with nothing made up at the cut.
      EXPECT_GT(got.size(), 1000u);
      EXPECT_LT(got.size(), body.size());
      EXPECT_EQ(got, body.substr(0, got.size()));
    }
    stream.release();
  }
}
