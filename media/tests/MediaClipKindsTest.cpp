// The clip kinds and the preparation of a media action's play record: the kind table, the fill
// from renditions, movies and sounds, and the clip's extraction into a temporary folder
// (embedded files and archives, external files and addresses, hostile archives).
#include "media/MediaClipKinds.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/links/LinkMedia.h"
#include "engine/document/links/LinkRendition.h"
#include "engine/document/links/MediaPlayParams.h"
#include "media/MediaPlayRecord.h"
#include "platform/os/File.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace {

using namespace kv::media;

// A document whose objects 10, 11, ... are the given texts.
class MediaDoc {
public:
  // Objects 1 to 3 are a catalog, a page tree and one page; the given texts follow from 10 on.
  // References inside the texts count on that: 12 0 R means the third text of the list.
  explicit MediaDoc(const std::vector<std::string>& objects) {
    PdfFixture pdf;
    pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    for (size_t i = 0; i < objects.size(); ++i) pdf.object(10 + (int)i, objects[i]);
    file.reset(new TempFile(pdf.finishClassic("/Root 1 0 R")));
    doc.reset(new PdfDocument(new ByteString(file->path.c_str()), nullptr));
  }
  // The fetched objects are released in the body, while the document they came from still exists;
  // the members are destroyed only afterwards.
  ~MediaDoc() {
    for (PdfObject& o : held) o.release();
  }
  PdfObject* object(int num) {
    // A deque leaves its elements in place when it grows at the end, so pointers from earlier
    // calls stay valid; a vector could move them.
    held.emplace_back();
    doc->getXRef()->fetch(num, 0, &held.back());
    return &held.back();
  }
  // The action of object num, owned by the helper.
  LinkMedia* media(int num) {
    PdfObject ref;
    ref.makeRef(num, 0);
    // Each call parses the object anew and returns another action, so a test that prepares an
    // action and then looks at its record has to keep the pointer. The cast is unchecked: the text
    // has to be one that parses to a LinkMedia.
    actions.emplace_back(LinkAction::parse(doc.get(), object(num), &ref, nullptr, 1));
    return static_cast<LinkMedia*>(actions.back().get());
  }
  LinkMovie* movie(int num) {
    PdfRef annot = {num, 0};
    actions.emplace_back(parseMovieAction(object(num), &annot, nullptr));
    return static_cast<LinkMovie*>(actions.back().get());
  }

private:
  // Members are destroyed in reverse order: the actions first, then the document, and the
  // temporary file last, after the document that was opened from it.
  std::unique_ptr<TempFile> file;
  std::unique_ptr<PdfDocument> doc;
  std::deque<PdfObject> held;
  std::vector<std::unique_ptr<LinkAction>> actions;
};

// A rendition action playing the clip: content type (empty: none), temp-file entry (empty:
// none), the clip data's D entry, and more of the rendition's entries.
std::string rendition(const std::string& type, const std::string& policy, const std::string& data,
                      const std::string& more = "") {
  // The data is pasted in as it is, so it can be a file specification written in place or a
  // reference. With an empty policy the whole P entry is left out, and with it the permission to
  // write temporary files.
  return "<< /S /Rendition /OP 0 /AN 3 0 R /R << /S /MR /N (clip) /C << /S /MCD " +
         (type.empty() ? "" : "/CT (" + type + ") ") + "/D " + data +
         (policy.empty() ? "" : " /P << /TF (" + policy + ") >>") + " >> " + more + " >> >>";
}
// The F inside EF is the stream; the specification has no file name of its own, which is why such
// a clip ends up as untitled.
std::string embedded(int num) { return "<< /Type /Filespec /EF << /F " + std::to_string(num) + " 0 R >> >>"; }

// ZIP numbers are little-endian: 0x0800 goes out as 00 08.
void put16(std::string& out, unsigned v) {
  out += (char)(v & 0xff);
  out += (char)((v >> 8) & 0xff);
}
void put32(std::string& out, unsigned long v) {
  put16(out, v & 0xffff);
  put16(out, (v >> 16) & 0xffff);
}

// A zip of stored entries; declared (when not 0) is the size the directory claims for each.
std::string storedZip(const std::vector<std::pair<std::string, std::string>>& entries,
                      unsigned long declared = 0) {
  // out collects the local headers with their data, directory the central records, which the
  // format places after all entries.
  std::string out, directory;
  for (const auto& [name, data] : entries) {
    const unsigned long crc = crc32(0L, (const Bytef*)data.data(), (uInt)data.size());
    // The offset is taken before the header is appended, so it points to the entry's local header,
    // as the central record must.
    const unsigned long offset = out.size(), size = data.size();
    // Both headers share a run of fields in the same order, so one pass writes them to either
    // string; the central branches add what only the directory record has.
    for (std::string* part : {&out, &directory}) {
      const bool central = part == &directory;
      put32(*part, central ? 0x02014b50 : 0x04034b50);
      if (central) put16(*part, 20);
      put16(*part, 10);
      put16(*part, 0x800);
      put16(*part, 0);
      put16(*part, 0);
      put16(*part, 0x21);
      put32(*part, crc);
      put32(*part, size);
      // Only the directory's uncompressed size is falsified; the local header and the stored size
      // stay true, so an archive of a few bytes can claim gigabytes.
      put32(*part, central && declared ? declared : size);
      put16(*part, (unsigned)name.size());
      put16(*part, 0);
      if (central) {
        put16(*part, 0);
        put16(*part, 0);
        put16(*part, 0);
        put32(*part, 0);
        put32(*part, offset);
      }
      *part += name;
    }
    out += data;
  }
  // The closing record names the directory's offset, so it is kept before the directory is
  // appended.
  const unsigned long at = out.size();
  out += directory;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, (unsigned)entries.size());
  put16(out, (unsigned)entries.size());
  put32(out, directory.size());
  put32(out, at);
  put16(out, 0);
  return out;
}

std::string readAll(const std::string& path) {
  int error = 0;
  FILE* f = osOpenFile(path.c_str(), "rb", &error);
  // This text tells a missing file from an empty one, which gives an empty string.
  if (!f) return "<missing>";
  std::string bytes;
  char block[4096];
  for (size_t n; (n = fread(block, 1, sizeof block, f)) > 0;) bytes.append(block, n);
  fclose(f);
  return bytes;
}

// The names in a folder, sorted, without "." and "..".
std::vector<std::string> listing(const std::string& folder) {
  std::vector<std::string> names;
  // A folder that cannot be opened gives an empty list, the same as an empty folder. The first
  // name is current as soon as the folder is open, hence a loop that advances at its end.
  if (OsDirEnum* dir = osDirOpen(folder.c_str())) {
    do {
      const std::string name = osDirCurrentName(dir);
      if (name != "." && name != "..") names.push_back(name);
    } while (osDirAdvance(dir));
    osDirClose(dir);
  }
  // The system promises no order, and the tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

bool endsWith(const std::string& s, const std::string& tail) {
  // The length is compared first; otherwise the subtraction would wrap for a short s and compare
  // would throw.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class MediaClipTest : public testing::Test {
protected:
  void SetUp() override { createRefCountLock(); }
  TestTempDir dir;
  // The folder the clips go to, in the system's spelling.
  std::string folder() {
    // A test may call this several times: the path is the same each time, and the result of
    // creating the folder is ignored.
    std::string f = dir.path("clips");
    osMakeDirectory(f.c_str());
#ifdef _WIN32
    // The tests compare a clip's path with this prefix character by character, so both need the
    // same separators.
    for (char& c : f)
      if (c == '/') c = '\\';
#endif
    return f;
  }
};

}  // namespace

TEST(MediaClipKinds, TheTableAndItsFallbacks) {
  struct Case {
    const char* mime;
    const char* fileName;
    const char* extensionBefore;
    int kind;
    const char* extension;
  };
  // The first matching row wins, on the MIME type or on the file name, so clip.mp4 under
  // video/movie gives 7 and not 12. Where no row gives an extension, it is what follows a dot in
  // the type or the name, less what a file name may not hold: video/x.special:type gives
  // specialtype. Failing that, the extension already in the record stays, and with none there it
  // becomes mp4.
  const Case cases[] = {
      {"audio/mpeg", "", "", 6, "mp3"},
      {"audio/x-mp3", "", "", 6, "mp3"},
      {"application/octet-stream", "song.mp3", "", 6, "mp3"},
      {"application/octet-stream", "SONG.MP3", "", 0, "MP3"},  // compared case-sensitively
      {"application/octet-stream", ".mp3", "", 0, "mp4"},      // at its first character: no match
      {"application/pdf", "", "", 20, "pdf"},
      {"", "book.pdf", "", 20, "pdf"},  // the first row wins over every later one
      {"application/vnd.tavro.zip-animation", "a.mp3", "", 17, "zip"},
      {"application/vnd.tavro.zip-slideshow", "", "", 16, "zip"},
      {"application/vnd.tavro.zip-html", "", "", 18, "zip"},
      {"video/mp4", "", "", 7, "mp4"},
      {"", "x.mpg", "", 8, "mpg"},
      {"video/quicktime", "", "", 5, "mov"},
      {"", "x.avi", "", 3, "avi"},
      {"audio/aiff", "", "", 1, "aiff"},
      {"audio/basic", "", "", 2, "au"},
      {"audio/midi", "", "", 4, "mid"},
      {"application/smil", "", "", 9, "smil"},
      {"", "movie.swf", "", 10, "swf"},
      {"audio/wav", "", "", 11, "wav"},
      {"video/movie", "clip.mp4", "", 7, "mp4"},  // the name's row comes first
      {"video/movie", "", "", 12, "avi"},
      {"http/link", "", "", 13, "url"},
      {"video/x-ms-wmv", "", "", 14, "wmv"},
      {"image/gif", "", "", 15, "gif"},
      {"image/png", "", "", 21, "png"},
      {"image/jpeg", "", "", 19, "jpg"},
      {"image/bmp", "", "", 19, "image"},
      {"audio/x-wav", "a.wav", "", 0, "wav"},  // "audio" at the first character: the last row
      {"x-audio/foo", "", "", 6, "mp3"},
      {"x-video/foo", "", "", 7, "mp4"},
      {"video/x.special:type", "", "", 0, "specialtype"},
      {"text/plain", "", "", 0, "mp4"},          // no extension anywhere
      {"text/plain", "", "kept", 0, "kept"},     // the record's own stays
      {"text/plain", "a.b/c:d", "", 0, "bcd"},   // only what a file name may hold
      {"text/x.\x01\x1f<>|", "", "", 0, "mp4"},  // control characters go too
      {"AUDIO/MPEG", "", "", 0, "mp4"},
  };
  for (const Case& c : cases) {
    // Each row needs a fresh record: the call reads the name and any extension already there, so
    // values left by one row would change the next.
    MediaPlayParams p(nullptr);
    p.fileName = c.fileName;
    p.fileExtension = c.extensionBefore;
    GetMediaTypeInfo(&p, c.mime);
    EXPECT_EQ(p.mediaType, c.kind) << c.mime << " " << c.fileName;
    EXPECT_EQ(p.fileExtension, c.extension) << c.mime << " " << c.fileName;
  }
  // A MIME type of 10,000 characters classifies like a short one.
  MediaPlayParams p(nullptr);
  GetMediaTypeInfo(&p, std::string(10000, 'q') + ".xy");
  EXPECT_EQ(p.mediaType, 0);
  EXPECT_EQ(p.fileExtension, "xy");
}

TEST(MediaClipKinds, FamiliesAndTempPermission) {
  // The loop goes one past 21, the highest kind in the table above; 22 and 0 fall to audio and
  // video like the other kinds not singled out here.
  for (int kind = 0; kind <= 22; ++kind) {
    const PlayerFamily want = kind == 10   ? PlayerFamily::kFlash
                              : kind == 18 ? PlayerFamily::kHtml
                              : (kind >= 15 && kind <= 17) || (kind >= 19 && kind <= 21)
                                  ? PlayerFamily::kAnimation
                                  : PlayerFamily::kAudioVideo;
    EXPECT_EQ(FamilyOfKind(kind), want) << kind;
  }
  // The comparison is exact: lower case, a trailing blank and an empty policy are all refused.
  const std::pair<const char*, bool> policies[] = {
      {"TEMPEXTRACT", true}, {"TEMPACCESS", true},  {"TEMPALWAYS", true},  {"TEMPNEVER", false},
      {"", false},           {"tempalways", false}, {"TEMPALWAYS ", false}};
  for (const auto& [policy, allowed] : policies) {
    MediaPlayParams p(nullptr);
    p.tempFilePolicy = policy;
    EXPECT_EQ(IsTempFileAllowed(&p), allowed) << policy;
  }
}

TEST(MediaClipKinds, TemporaryNamesTryAtMostAHundredSuffixes) {
  // Being static, the list can be read by the lambda without a capture; it is set anew before the
  // checks that use it.
  static std::vector<std::string> taken;
  auto exists = [](const std::string& path) {
    return std::find(taken.begin(), taken.end(), path) != taken.end();
  };
  taken = {};
  EXPECT_EQ(FreeTempMediaName("d/A1.tmp", "mp4", exists), "d/A1.tmp.mp4");
  // The plain name is tried first, then the suffixes 1, 2 and so on: with the plain name and 1
  // taken, 2 is the answer.
  taken = {"d/A1.tmp.mp4", "d/A1.tmp1.mp4"};
  EXPECT_EQ(FreeTempMediaName("d/A1.tmp", "mp4", exists), "d/A1.tmp2.mp4");
  // Only the last suffix that may be tried is free, so a search that stopped one too early would
  // show.
  auto allButTheHundredth = [](const std::string& path) { return path != "d/A1.tmp100.mp4"; };
  EXPECT_EQ(FreeTempMediaName("d/A1.tmp", "mp4", allButTheHundredth), "d/A1.tmp100.mp4");
  // Every name taken: none, rather than one in use written over.
  EXPECT_EQ(FreeTempMediaName("d/A1.tmp", "mp4", [](const std::string&) { return true; }), "");
}

// A floating rendition: its settings and its window's size and place; the clip is external,
// so nothing is written, and a second preparation changes nothing.
TEST_F(MediaClipTest, AFloatingRenditionFillsTheRecordOnce) {
  // Object 10 is the floating clip; 11 is the one without a policy, and its clip is the stream in
  // 12.
  MediaDoc doc(
      {rendition("audio/mpeg", "TEMPACCESS", "<< /F (nowhere.mp3) >>",
                 "/SP << /BE << /W 0 /B [0 0.5 1] /F << /D [320 240] /P 2 /T true /R 1 /TT [() (Title)] >> "
                 ">> >> /P << /BE << /V 50 /C true /RC 2.5 /D << /S /F >> >> >>"),
       rendition("video/mp4", "", embedded(12)), streamObject("/Type /EmbeddedFile", "bytes")});
  LinkMedia* floating = doc.media(10);
  ASSERT_NE(floating, nullptr);
  MediaPlayParams* p = floating->getPlayParams();
  PrepareLinkMedia(floating, folder());
  EXPECT_EQ(p->prepared, 1);
  EXPECT_EQ(p->mediaType, 6);
  EXPECT_EQ(p->fileExtension, "mp3");
  EXPECT_EQ(p->fileName, "nowhere.mp3");
  EXPECT_EQ(p->tempFilePolicy, "TEMPACCESS");
  EXPECT_EQ(p->windowType, 0);
  EXPECT_EQ(p->windowPosition, 2);
  // The size [320 240] becomes a rectangle from the origin; the place is kept apart, in
  // windowPosition.
  EXPECT_EQ(std::vector<int>({p->winX1, p->winY1, p->winX2, p->winY2}), std::vector<int>({0, 0, 320, 240}));
  EXPECT_EQ(p->resizable, 1);
  EXPECT_EQ(p->titleBar, 1);
  // The window's TT wins over the rendition's name N, which is clip; the second rendition below
  // has no TT and takes its name.
  EXPECT_EQ(p->title, "Title");
  // Colour parts from 0 to 1 are scaled to 255 and rounded: 0.5 * 255 = 127.5 gives 128.
  EXPECT_EQ(std::vector<int>({p->bgRed, p->bgGreen, p->bgBlue}), std::vector<int>({0, 128, 255}));
  EXPECT_EQ(p->volume, 50);
  EXPECT_EQ(p->showControls, 1);
  EXPECT_EQ(p->repeatCount, 2.5);
  EXPECT_EQ(p->duration, -1);
  EXPECT_EQ(IsTempFile(*p), 0);
  EXPECT_TRUE(listing(folder()).empty());

  // The new title is a marker: a second call that filled the record again would bring back the old
  // one.
  p->title = "changed";
  PrepareLinkMedia(floating, folder());
  EXPECT_EQ(p->title, "changed");

  // Without a temp-file entry: prepared and filled, nothing resolved or written.
  LinkMedia* forbidden = doc.media(11);
  PrepareLinkMedia(forbidden, folder());
  EXPECT_EQ(forbidden->getPlayParams()->prepared, 1);
  EXPECT_EQ(forbidden->getPlayParams()->title, "clip");
  EXPECT_EQ(forbidden->getPlayParams()->filePath, "");
  // The kind stays 0 although the rendition says video/mp4, which the table puts at 7: without
  // permission it is not worked out at all.
  EXPECT_EQ(forbidden->getPlayParams()->mediaType, 0);
  EXPECT_TRUE(listing(folder()).empty());
}

TEST_F(MediaClipTest, EmbeddedClipsBecomeTemporaryFilesAndFolders) {
  // At 10,000 bytes the clip takes readAll three blocks, so its comparison also covers data past
  // the first 4096.
  const std::string clip(10000, 'v');
  const std::string zip =
      storedZip({{"frames/1.png", "one"}, {"frames/2.png", "two"}, {"index.txt", "list"}});
  // By number: 10 is the video and 12 its bytes, 11 the animation and 13 its archive, 14 the movie
  // and 15 its file specification, which shares the bytes of 12, 16 the sound and 17 its empty
  // stream.
  MediaDoc doc({rendition("video/mp4", "TEMPACCESS", embedded(12)),
                rendition("application/vnd.tavro.zip-animation", "TEMPEXTRACT", embedded(13)),
                streamObject("/Type /EmbeddedFile", clip), streamObject("/Type /EmbeddedFile", zip),
                "<< /F 15 0 R >>", "<< /F (film.mpg) /EF << /F 12 0 R >> >>",
                rendition("audio/mpeg", "TEMPALWAYS", embedded(17)),
                streamObject("/Type /EmbeddedFile", "")});
  const std::string dest = folder();

  LinkMedia* videoAction = doc.media(10);
  MediaPlayParams* video = videoAction->getPlayParams();
  PrepareLinkMedia(videoAction, dest);
  EXPECT_EQ(video->fileName, "untitled.mp4");
  EXPECT_TRUE(endsWith(video->filePath, ".tmp.mp4")) << video->filePath;
  // The length plus one takes in the separator, so a neighbouring folder whose name merely begins
  // like dest would not pass.
  EXPECT_EQ(video->filePath.compare(0, dest.size() + 1, dest + kPathSeparator), 0) << video->filePath;
  EXPECT_EQ(IsTempFile(*video), 1);
  EXPECT_EQ(readAll(video->filePath), clip);

  LinkMedia* framesAction = doc.media(11);
  MediaPlayParams* frames = framesAction->getPlayParams();
  PrepareLinkMedia(framesAction, dest);
  EXPECT_EQ(frames->mediaType, 17);
  EXPECT_TRUE(endsWith(frames->filePath, ".tmp.zip")) << frames->filePath;
  // For an archive, filePath names the folder it was unpacked to, though that name still ends in
  // .zip.
  EXPECT_TRUE(osIsDirectory(frames->filePath.c_str()));
  EXPECT_EQ(listing(frames->filePath), std::vector<std::string>({"frames", "index.txt"}));
  EXPECT_EQ(readAll(frames->filePath + "/frames/2.png"), "two");
  EXPECT_FALSE(MediaPathExists(frames->filePath + "_1"));

  // A movie without a content type: kind 12 before its name is known, written as .tmp.avi.
  LinkMovie* movie = doc.movie(14);
  ASSERT_NE(movie, nullptr);
  PrepareLinkMedia(movie, dest);
  // The table gives 8 for a name ending in .mpg; 12 shows that the kind was settled before
  // film.mpg was in the record.
  EXPECT_EQ(movie->getPlayParams()->mediaType, 12);
  EXPECT_EQ(movie->getPlayParams()->fileName, "film.mpg");
  EXPECT_TRUE(endsWith(movie->getPlayParams()->filePath, ".tmp.avi")) << movie->getPlayParams()->filePath;

  // An empty embedded clip gives an empty file and no failure.
  LinkMedia* empty = doc.media(16);
  PrepareLinkMedia(empty, dest);
  EXPECT_EQ(readAll(empty->getPlayParams()->filePath), "");

  // Four clips, the video, the folder, the movie and the empty one: nothing else is left.
  EXPECT_EQ(listing(dest).size(), 4u);
}

TEST_F(MediaClipTest, ExternalClipsBesideTheDocumentAndAddresses) {
  const std::string docFolder = dir.path("book");
  osMakeDirectory(docFolder.c_str());
  dir.write("book/song.mp3", "tune");
  const std::string zip = storedZip({{"index.html", "<p>"}});
  dir.write("book/page.zip", zip);
  MediaDoc doc({rendition("audio/mpeg", "TEMPACCESS", "<< /F (song.mp3) >>"),
                rendition("video/mp4", "TEMPACCESS", "<< /F (http://host/clip.mp4) >>"),
                rendition("application/vnd.tavro.zip-html", "TEMPACCESS", "<< /F (page.zip) >>"),
                rendition("application/vnd.tavro.zip-html", "TEMPACCESS", "<< /F (missing.zip) >>")});
  auto prepare = [&](int num) {
    LinkMedia* media = doc.media(num);
    // Relative names are looked up beside documentPath, so it has to be set before the
    // preparation. No book.pdf is ever written; only its folder counts.
    media->getPlayParams()->documentPath = docFolder + "/book.pdf";
    PrepareLinkMedia(media, folder());
    return media->getPlayParams();
  };
  MediaPlayParams* song = prepare(10);
  EXPECT_EQ(readAll(song->filePath), "tune") << song->filePath;
  // The sound is used where it lies, so it must not count as temporary. The archive below does,
  // since its filePath is the folder unpacked for it.
  EXPECT_EQ(IsTempFile(*song), 0);
  EXPECT_EQ(prepare(11)->filePath, "http://host/clip.mp4");

  MediaPlayParams* page = prepare(12);
  EXPECT_EQ(IsTempFile(*page), 1);
  EXPECT_TRUE(endsWith(page->filePath, ".tmp.zip")) << page->filePath;
  EXPECT_EQ(readAll(page->filePath + "/index.html"), "<p>");
  EXPECT_EQ(readAll(docFolder + "/page.zip"), zip);  // the document's archive stays

  // The answer tells an external archive that did not unpack.
  LinkMedia* missing = doc.media(13);
  missing->getPlayParams()->documentPath = docFolder + "/book.pdf";
  MultimediaFile* file = missing->getMediaFile();
  // The two steps are called one by one here to get at the answer of the second. The fill comes
  // first, because the extraction works from what it puts in the record; true means that
  // missing.zip did not unpack.
  FillPlayParamsFromRendition(static_cast<LinkRendition*>(missing), missing->getPlayParams());
  EXPECT_TRUE(ExtractMediaClip(missing->getPlayParams(), file, folder()));
}

// Archives from the document write nothing outside the clip's folder, and one whose entries
// unpack to more than the bound writes nothing at all.
TEST_F(MediaClipTest, HostileArchivesStayInTheirFolder) {
  const std::string dest = folder();
  // Each bad entry tries another way out: a parent step, an absolute path, a drive letter, and
  // parent steps behind backslashes. The harmless ok.txt shows that bad entries are skipped and
  // the archive is not refused as a whole.
  const std::string escaping = storedZip({{"../outside.txt", "x"},
                                          {"/abs.txt", "x"},
                                          {"C:/drive.txt", "x"},
                                          {"a\\..\\..\\b.txt", "x"},
                                          {"ok.txt", "fine"}});
  // Each entry holds 2 bytes but claims 0xF0000000, 3.75 GiB, in the directory. Together they
  // claim 7.5 GiB, so the refusal has to come from the claimed sizes and not from what was
  // unpacked.
  const std::string bomb = storedZip({{"a.bin", "aa"}, {"b.bin", "bb"}}, 0xF0000000ul);
  // By number: 10 uses the escaping archive in 12, 11 the oversized one in 13, and 14 the damaged
  // one in 15.
  MediaDoc doc({rendition("application/vnd.tavro.zip-animation", "TEMPACCESS", embedded(12)),
                rendition("application/vnd.tavro.zip-animation", "TEMPACCESS", embedded(13)),
                streamObject("/Type /EmbeddedFile", escaping), streamObject("/Type /EmbeddedFile", bomb),
                rendition("application/vnd.tavro.zip-slideshow", "TEMPACCESS", embedded(15)),
                streamObject("/Type /EmbeddedFile", "PK\x03\x04 not really an archive")});
  LinkMedia* escapedAction = doc.media(10);
  MediaPlayParams* escaped = escapedAction->getPlayParams();
  PrepareLinkMedia(escapedAction, dest);
  EXPECT_EQ(listing(escaped->filePath), std::vector<std::string>({"ok.txt"}));
  // This looks at the level above the clips folder and has to run before bomb.zip is written
  // there. An entry that climbed a single step would land in dest, which the count at the end
  // covers.
  EXPECT_EQ(listing(dir.path()), std::vector<std::string>({"clips"}));

  // The direct call shows the error code, a negative number, and that the target folder is not
  // even created; the same archive then goes through the whole preparation.
  EXPECT_LT(UnzipMediaArchive(dir.write("bomb.zip", bomb), dir.path("bomb")), 0);
  EXPECT_FALSE(MediaPathExists(dir.path("bomb")));
  LinkMedia* bombAction = doc.media(11);
  MediaPlayParams* bombed = bombAction->getPlayParams();
  PrepareLinkMedia(bombAction, dest);
  EXPECT_FALSE(MediaPathExists(bombed->filePath));

  LinkMedia* damaged = doc.media(14);
  // The stream begins with the signature of a local header but has no directory after it, so it
  // passes for an archive only at first sight.
  PrepareLinkMedia(damaged, dest);
  EXPECT_FALSE(MediaPathExists(damaged->getPlayParams()->filePath + "_1"));
  // Only the escaping archive's folder is left: no archive copies, no stray files.
  EXPECT_EQ(listing(dest).size(), 1u);
}
