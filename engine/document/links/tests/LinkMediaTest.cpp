// Media files, rich-media assets, renditions (selectors, clip sections, screen and play
// parameters, window titles, subtitles) and the rendition cache.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/settings/EngineSettings.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/links/LinkAction.h"
#include "engine/document/links/LinkMedia.h"
#include "engine/document/links/LinkRendition.h"
#include "engine/document/links/MediaClipData.h"
#include "engine/document/links/MediaPlayParams.h"
#include "engine/document/links/MediaSubtitleInfo.h"
#include "engine/document/links/MultimediaFile.h"
#include "engine/document/links/Rendition.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace {

// A null string prints as "-", so an expected "-" in the tests below means "no value". The copy
// goes by length, not by a terminating zero.
std::string mediaStr(const ByteString* s) { return s ? std::string(s->data, s->length) : "-"; }

// A document whose objects 10, 11, ... are the given texts (object 3 is the only page).
class MediaDoc {
public:
  // The text at index i becomes object 10 + i, and references inside the texts rely on that: in a
  // list of five, "13 0 R" names the fourth text. Inserting a text in the middle shifts the later
  // numbers and breaks such references.
  explicit MediaDoc(const std::vector<std::string>& objects) {
    PdfFixture pdf;
    pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    for (size_t i = 0; i < objects.size(); ++i) pdf.object(10 + (int)i, objects[i]);
    file.reset(new TempFile(pdf.finishClassic("/Root 1 0 R")));
    doc.reset(new PdfDocument(new ByteString(file->path.c_str()), nullptr));
  }
  // The body runs before the members are destroyed, so the held objects are released while the
  // document still exists.
  ~MediaDoc() {
    for (PdfObject& o : held) o.release();
  }
  // Object num resolved (kept alive by the document helper).
  PdfObject* object(int num) {
    // The slot is created first because fetch writes into it in place. Slots are not removed
    // before the destructor, so the returned pointer lives as long as the MediaDoc, and a second
    // call for the same number gets a slot of its own.
    held.emplace_back();
    doc->getXRef()->fetch(num, 0, &held.back());
    return &held.back();
  }
  // The reference handed to the parser is the action's own number with generation 0, the
  // generation the lookup uses too. The caller deletes the result, which may be null. The default
  // page is what subtitles without a page of their own receive.
  LinkAction* action(int num, int defaultPage = 0) {
    PdfObject ref;
    ref.makeRef(num, 0);
    return LinkAction::parse(doc.get(), object(num), &ref, nullptr, defaultPage);
  }
  PdfDocument* get() { return doc.get(); }

private:
  // Members are destroyed in reverse order: held, then doc, then file. Keep this order, so that
  // the document is gone before its temporary file.
  std::unique_ptr<TempFile> file;
  std::unique_ptr<PdfDocument> doc;
  // A deque and not a vector: adding at the end leaves earlier elements where they are, so
  // pointers given out by object() survive later calls.
  std::deque<PdfObject> held;
};

class LinkMediaTest : public testing::Test {
protected:
  // Runs ahead of each test body, so the lock is there before the test builds its document.
  void SetUp() override { createRefCountLock(); }
};

// A rich-media annotation over one asset pair list and a subtype.
std::string richMedia(const std::string& subtype, const std::string& names, const std::string& extra = "") {
  // The names text goes unchanged into the Names array, so it must hold pairs of a string and a
  // file specification. The extra text lands in the annotation itself, beside RichMediaContent and
  // not inside it.
  return "<< /Type /Annot /Subtype /RichMedia /Rect [0 0 10 10] /RichMediaContent << /Subtype /" + subtype +
         " /Assets << /Names [" + names + "] >> >> " + extra + " >>";
}

// Flattens the parsed action into one line: kind, window type, the size for movies only, file name
// and content type. One string comparison then checks them all, and the action is freed here, so
// callers own nothing.
std::string richMediaResult(MediaDoc& doc, int num) {
  PdfRef annot = {num, 0};
  LinkAction* action = parseRichMediaAction(doc.object(num)->getDict(), &annot);
  if (!action) return "null";
  std::string out;
  MultimediaFile* file = nullptr;
  // The kind is tested before each cast, since the getters used belong to different classes. A
  // kind outside these three would leave file null and give just " - -".
  if (action->getKind() == actionMovie) {
    LinkMovie* movie = (LinkMovie*)action;
    file = movie->getMediaFile();
    out = "movie win " + std::to_string(movie->getWindowType()) + " " +
          std::to_string(movie->getWindowWidth()) + "x" + std::to_string(movie->getWindowHeight());
  } else if (action->getKind() == actionSound) {
    file = ((LinkSound*)action)->getMediaFile();
    out = "sound win " + std::to_string(((LinkSound*)action)->getWindowType());
  } else if (action->getKind() == actionSlideImages) {
    file = ((LinkSlideImages*)action)->getMediaFile();
    out = "slides win " + std::to_string(((LinkSlideImages*)action)->getWindowType());
  }
  // The file is reached through the action, so its strings are copied into the result before the
  // action is deleted.
  out += " " + mediaStr(file ? file->getFileName() : nullptr) + " " +
         mediaStr(file ? file->getContentType() : nullptr);
  delete action;
  return out;
}

}  // namespace

TEST_F(LinkMediaTest, FileSpecificationsGiveNamesStreamsAndParams) {
  // Object 10 only names a file, 12 embeds stream 11, and 14 embeds stream 13, which carries the
  // type, size and dates.
  MediaDoc doc({"<< /Type /Filespec /UF (u.mp4) /F (f.mp4) /Desc (clip) >>",
                streamObject("/Type /EmbeddedFile", "data"),
                "<< /Type /Filespec /F (e.bin) /EF << /F 11 0 R >> >>",
                streamObject("/Type /EmbeddedFile /Subtype /video#2Fmp4 /Params << /Size 4 /ModDate (D:2024) "
                             "/CreationDate (D:2023) >>",
                             "data"),
                "<< /Type /Filespec /EF << /F 13 0 R >> >>"});
  MultimediaFile named(doc.object(10), nullptr, nullptr);
  EXPECT_TRUE(named.isOk());
  // Both UF and F are given with different names, which shows that UF is preferred.
  EXPECT_EQ(mediaStr(named.getFileName()), "u.mp4");
  EXPECT_EQ(mediaStr(named.getDescription()), "clip");
  EXPECT_FALSE(named.hasEmbeddedStream());
  // With no reference passed in and no EF entry to take one from, the number stays -1.
  EXPECT_EQ(named.getRefNum(), -1);

  // Only EF F, a stream without Subtype: usable, no content type; the reference comes from EF.
  PdfObject ref;
  ref.makeRef(12, 0);
  MultimediaFile embedded(doc.object(12), nullptr, nullptr);
  EXPECT_TRUE(embedded.isOk());
  EXPECT_TRUE(embedded.hasEmbeddedStream());
  EXPECT_EQ(embedded.getContentType(), nullptr);
  EXPECT_EQ(embedded.getRefNum(), 11);

  // The reference says 12, which is neither the specification (14) nor its stream (13). The 12
  // read back below can therefore come only from this argument.
  MultimediaFile typed(doc.object(14), nullptr, &ref);
  // In a PDF name, #2F is the escape for a slash, so /video#2Fmp4 reads as video/mp4.
  EXPECT_EQ(mediaStr(typed.getContentType()), "video/mp4");
  EXPECT_EQ(typed.getSize(), 4);
  EXPECT_EQ(mediaStr(typed.getModDate()), "D:2024");
  EXPECT_EQ(mediaStr(typed.getCreationDate()), "D:2023");
  EXPECT_EQ(typed.getRefNum(), 12);  // the given reference wins

  PdfObject number;
  number.makeInt(1);
  // A number is no file specification. The object is still constructed, so code that builds one
  // has to ask isOk() before using it.
  MultimediaFile nothing(&number, nullptr, nullptr);
  EXPECT_FALSE(nothing.isOk());
}

TEST_F(LinkMediaTest, RichMediaAssetsChooseTheirKind) {
  MediaDoc doc({
      // 10: clip.swf without type under Flash.
      richMedia("Flash", "(a) << /F (clip.swf) >>"),
      // 11: the same under Video: no action from it, the next asset (a video) is taken.
      richMedia("Video", "(a) << /F (clip.swf) >> (b) << /F (movie.avi) >>"),
      // 12: a zip book; 13: an m4a song; 14: an audio type; 15: ".zip" exactly (not changed).
      richMedia("Video", "(a) << /F (book.zip) >>"),
      richMedia("Flash", "(a) << /F (song.m4a) >>"),
      richMedia("Flash", "(a) << /F (x.bin) /EF << /F 20 0 R >> >>"),
      richMedia("Sound", "(a) << /F (.zip) >>"),
      // 16: the name of the pair when the file has none; 17: no asset of any use.
      richMedia("Video", "(clip.ZIP) << /EF << /F 21 0 R >> >>"),
      richMedia("3D", "(a) << /F (model.u3d) >>"),
      // 18: a presentation window of width 640 and no height.
      richMedia("Video", "(a) << /F (v.mp4) >>",
                "/RichMediaSettings << /Activation << /Presentation << /Window << /Width << /Default 640 "
                "/Max 800 >> "
                ">> >> >> >>"),
      // 19: no RichMediaContent.
      "<< /Type /Annot /Subtype /RichMedia /Rect [0 0 10 10] >>",
      streamObject("/Subtype /audio#2Fmpeg", "mp3"),
      streamObject("", "zip"),
  });
  // The file has no stream to give a type, so the type follows from the .swf ending. Without a
  // presentation window, the movie gets window type 3 and a size of 100x100.
  EXPECT_EQ(richMediaResult(doc, 10), "movie win 3 100x100 clip.swf application/x-shockwave-flash");
  // The .avi ending is enough to make a movie but sets no content type, hence the "-".
  EXPECT_EQ(richMediaResult(doc, 11), "movie win 3 100x100 movie.avi -");
  EXPECT_EQ(richMediaResult(doc, 12), "slides win 3 book.zip application/vnd.tavro.zip-slideshow");
  EXPECT_EQ(richMediaResult(doc, 13), "sound win 2 song.m4a -");
  // The name x.bin says nothing about the kind; the audio/mpeg Subtype of embedded stream 20 makes
  // this a sound even under Flash.
  EXPECT_EQ(richMediaResult(doc, 14), "sound win 2 x.bin audio/mpeg");
  // A name that is nothing but the ending does not get the slideshow type that book.zip gets
  // above.
  EXPECT_EQ(richMediaResult(doc, 15), "sound win 2 .zip -");
  // The pair's name decides the type, with ZIP in capitals accepted, but it is not stored as the
  // file name, which stays "-".
  EXPECT_EQ(richMediaResult(doc, 16), "slides win 3 - application/vnd.tavro.zip-slideshow");
  EXPECT_EQ(richMediaResult(doc, 17), "null");
  // Once a window is given, the 100x100 default no longer applies: the width is its Default of
  // 640, not the Max of 800, and the absent height becomes 0.
  EXPECT_EQ(richMediaResult(doc, 18), "movie win 0 640x0 v.mp4 -");
  // Capturing starts only here, so the message checked below belongs to object 19 and not to the
  // assets parsed before it.
  ErrorCapture errors;
  EXPECT_EQ(richMediaResult(doc, 19), "null");
  EXPECT_TRUE(errors.has("Bad annotation action"));
}

TEST_F(LinkMediaTest, SoundsNeedARateAndAWholeByteWidth) {
  // Objects 10 and 14 are accepted. The others fail for one reason each: 11 has rate 0, 12 has no
  // rate, 13 has 12 bits, which is not a whole number of bytes, and 15 is a plain dictionary
  // instead of a stream.
  MediaDoc doc({streamObject("/R 11025 /B 8", "x"), streamObject("/R 0 /B 8", "x"), streamObject("/B 8", "x"),
                streamObject("/R 11025 /B 12", "x"), streamObject("/R 11025.7", "x"), "<< /R 11025 >>"});
  ErrorCapture errors;
  // Object 14 shows two allowances: the rate may be a fraction, and the bit width may be left out.
  for (int num : {10, 14}) {
    LinkSound* sound = parseSoundAction(doc.object(num), nullptr, nullptr);
    ASSERT_NE(sound, nullptr) << num;
    EXPECT_EQ(mediaStr(sound->getMediaFile()->getContentType()), "audio/pcm");
    // Sound objects get window type 3, unlike the sounds from rich media, which get 2.
    EXPECT_EQ(sound->getWindowType(), 3);
    delete sound;
  }
  for (int num : {11, 12, 13}) EXPECT_EQ(parseSoundAction(doc.object(num), nullptr, nullptr), nullptr) << num;
  // Unusable rates and widths are refused without a message. This check has to stand before the
  // next call, which does report an error.
  EXPECT_TRUE(errors.empty()) << errors.joined();
  EXPECT_EQ(parseSoundAction(doc.object(15), nullptr, nullptr), nullptr);
  EXPECT_TRUE(errors.has("Bad Sound Dictionary"));
  PdfObject number;
  number.makeInt(1);
  EXPECT_EQ(parseMovieAction(&number, nullptr, nullptr), nullptr);
  EXPECT_TRUE(errors.has("Bad Movie Dictionary"));
}

TEST_F(LinkMediaTest, RenditionParametersFromSelectorsSectionsAndScreens) {
  std::string clip = "<< /S /MCD /CT (video/mp4) /D << /F (a.mp4) >> /P << /TF (TEMPACCESS) >> >>";
  // The section wraps the clip through its D entry and limits it to the time from 2 to 10.
  std::string section =
      "<< /S /MCS /BE << /B << /S /T /T << /S /S /V 2 >> >> /E << /S /T /T << /S /S /V 10 >> >> "
      ">> /D " +
      clip + " >>";
  MediaDoc doc({
      // 10: a selector whose first media rendition has no usable clip, the second has one.
      "<< /S /Rendition /OP 0 /AN 3 0 R /R << /S /SR /R [<< /S /MR /N (bad) /C << /S /MCD >> >> << /S /MR /N "
      "(good) "
      "/C " +
          section +
          " /SP << /BE << /W 0 /B [1 0 0.5] /F << /D [320 240] /P 2 /T true /R 1 /TT [(en-US) (Hello) (ko) "
          "(Annyeong)] >> >> >> /P << /BE << /V 50 /C true /A false /RC 2.5 /D << /S /F >> >> >> >> ] >> >>",
      // 11: a rendition action without rendition and without script.
      "<< /S /Rendition /OP 0 /AN 3 0 R >>",
  });
  LinkAction* action = doc.action(10);
  ASSERT_NE(action, nullptr);
  ASSERT_EQ(action->getKind(), actionRendition);
  Rendition* r = ((LinkRendition*)action)->getRendition();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(mediaStr(r->name), "good");
  // Both times come from the section, while the clip and its TEMPACCESS policy are found one level
  // deeper, in the section's D.
  EXPECT_EQ(r->clipBegin, 2);
  EXPECT_EQ(r->clipEnd, 10);
  EXPECT_EQ(mediaStr(r->clip->tempFilePolicy), "TEMPACCESS");
  EXPECT_EQ(r->windowType, 0);
  EXPECT_EQ(((LinkRendition*)action)->getWindowType(), 0);
  // Colour parts from 0 to 1 are scaled to 0 to 255 and rounded: 1 gives 255, and 0.5 gives 127.5,
  // which becomes 128.
  EXPECT_EQ(r->bgRed, 255);
  EXPECT_EQ(r->bgGreen, 0);
  EXPECT_EQ(r->bgBlue, 128);
  EXPECT_EQ(r->floatWidth, 320);
  EXPECT_EQ(r->floatHeight, 240);
  EXPECT_EQ(r->floatPosition, 2);
  EXPECT_EQ(r->resize, 1);
  EXPECT_EQ(mediaStr(r->title), "Hello");  // no viewer language: the first pair
  EXPECT_EQ(r->volume, 50);
  // The booleans arrive as integers: C true reads 1 and A false reads 0.
  EXPECT_EQ(r->showControls, 1);
  EXPECT_EQ(r->autoPlay, 0);
  EXPECT_EQ(r->repeatCount, 2.5);
  // The D entry here names a kind but carries no time value, and the duration reads -1.
  EXPECT_EQ(r->duration, -1);
  EXPECT_EQ(mediaStr(((LinkRendition*)action)->getMediaFile()->getFileName()), "a.mp4");
  delete action;

  ErrorCapture errors;
  // OP 0 is present, yet it does not count without a usable rendition. With no script to fall back
  // on either, the action is refused.
  EXPECT_EQ(doc.action(11), nullptr);
  EXPECT_TRUE(errors.has("Rendition action is missing both the OP and JS key "));
}

TEST_F(LinkMediaTest, WindowTitleFollowsTheViewerLanguage) {
  MediaDoc doc(
      {"[(en-US) (Hello) (ko) (Annyeong)]", "[(en) (Hi) () (Neutral)]", "[(only)]", "[1 (en) 2 (Text)]"});
  // The caller owns the chosen title, so it is copied into a std::string and deleted here.
  // Deleting is also fine for object 12, where the result is null.
  auto choose = [&](int num, const char* language) {
    ByteString lang(language);
    ByteString* title = chooseWindowTitle(doc.object(num), &lang);
    std::string out = mediaStr(title);
    delete title;
    return out;
  };
  EXPECT_EQ(choose(10, "ko-KR"), "Annyeong");  // second pass: the parts before '-'
  // An exact match of the whole language code.
  EXPECT_EQ(choose(10, "en-US"), "Hello");
  // An empty viewer language selects the first pair, as no language at all does in the rendition
  // test.
  EXPECT_EQ(choose(10, ""), "Hello");
  // No pair is for "fr", and the pair with the empty language is preferred to the first one, which
  // would have given "Hi".
  EXPECT_EQ(choose(11, "fr"), "Neutral");  // the pair with an empty language
  EXPECT_EQ(choose(12, "en"), "-");        // no pair
  EXPECT_EQ(choose(13, "en"), "Text");     // non-strings are skipped
}

TEST_F(LinkMediaTest, SubtitlesGetRangesPointsAndPages) {
  std::string clip = "/C << /S /MCD /CT (audio/mp3) /D << /F (a.mp3) >> >>";
  MediaDoc doc({
      "<< /S /Rendition /OP 0 /AN 3 0 R /R 11 0 R >>",
      "<< /S /MR " + clip +
          " /TAVRO_ANIMATION 3 0 R /TAVRO_ANIMATION_DURATION 7 /TAVRO_SUBTITLES ["
          // bottom-left, bottom-right, top-left, top-right: turned to top-left first.
          "<< /Range [0 1000] /Title (one) /Page 3 0 R /QuadPoints [0 0 10 0 0 10 10 10] /Color 255 >> "
          // already top-left first: unchanged; 9 numbers keep the first 8.
          "<< /Range [1000 2000] /QuadPoints [0 10 10 10 0 0 10 0 99] >> "
          "<< /Range [0 (x)] >> "
          "<< /Range [3000 4000] /QuadPoints [1 2 3 4 5 6 7] >> "
          "<< /Range [4000 5000] /QuadPoints [1 2 3 4 5 6 7 /x] >> ] >>",
  });
  // 9 is passed as the default page. The document has a single page, so a 9 can be told apart from
  // a page found through a reference.
  LinkAction* action = doc.action(10, 9);
  ASSERT_NE(action, nullptr);
  // Five entries are given and four remain: the one whose Range ends in a string is dropped. Later
  // entries move up, so indexes 2 and 3 below are the fourth and fifth entries of the text.
  ASSERT_EQ(GetMediaSubtitleCount(action), 4);
  Rendition* r = ((LinkRendition*)action)->getRendition();
  // The object number of the TAVRO_ANIMATION reference, 3 0 R.
  EXPECT_EQ(r->animationNum, 3);
  EXPECT_EQ(r->animationDuration, 7);
  EXPECT_EQ(r->completeAnimationDuration, 1);
  MediaSubtitleInfo* first = LinkAction::GetSubtitle(action, 0);
  EXPECT_EQ(mediaStr(first->title), "one");
  EXPECT_EQ(first->page, 1);  // from its page reference
  EXPECT_EQ(first->color, 255);
  ASSERT_EQ(first->pointCount, 4);
  // Four x,y points: (0,10), (10,10), (0,0), (10,0). The first subtitle lists the lower pair
  // before the upper one, so the two pairs change places; the second is already in this order and
  // only loses its ninth number, 99.
  const double turned[8] = {0, 10, 10, 10, 0, 0, 10, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(first->points[i], turned[i]) << i;
  MediaSubtitleInfo* second = LinkAction::GetSubtitle(action, 1);
  EXPECT_EQ(second->page, 9);  // the default page
  ASSERT_EQ(second->pointCount, 4);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(second->points[i], turned[i]) << i;
  // Seven numbers, or a name in the eighth place, cost the subtitle its points but not its place
  // in the list.
  EXPECT_EQ(LinkAction::GetSubtitle(action, 2)->pointCount, 0);
  EXPECT_EQ(LinkAction::GetSubtitle(action, 3)->pointCount, 0);
  // The count is 4, so index 4 is the first one past the end. It gives null, as a negative index
  // does.
  EXPECT_EQ(LinkAction::GetSubtitle(action, 4), nullptr);
  EXPECT_EQ(LinkAction::GetSubtitle(action, -1), nullptr);
  delete action;
}

TEST_F(LinkMediaTest, OneRenditionNamedTwiceIsOneSharedObject) {
  // Both actions name the rendition as 12 0 R. They are parsed through the same document, so the
  // second finds what the first one created.
  MediaDoc doc({"<< /S /Rendition /OP 0 /AN 3 0 R /R 12 0 R >>",
                "<< /S /Rendition /OP 3 /AN 3 0 R /R 12 0 R >>",
                "<< /S /MR /C << /S /MCD /CT (audio/mp3) /D << /F (a.mp3) >> >> >>"});
  LinkAction* first = doc.action(10);
  LinkAction* second = doc.action(11);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  Rendition* shared = ((LinkRendition*)first)->getRendition();
  EXPECT_EQ(shared, ((LinkRendition*)second)->getRendition());
  // One reference per action and one for the document's cache.
  EXPECT_EQ(shared->refCount, 3);
  delete first;
  EXPECT_EQ(shared->refCount, 2);
  delete second;
  // The pointer can still be read after both actions are gone only because the cache holds the
  // last reference.
  EXPECT_EQ(shared->refCount, 1);
  // The cache's reference goes with the document (the sanitizer build sees a double free).
}

TEST_F(LinkMediaTest, PlayRecordStartsWithItsInitialValues) {
  // The action names its movie through annotation 11, which supplies both the file and the
  // annotation number checked below.
  MediaDoc doc({"<< /S /Movie /Annotation 11 0 R >>", "<< /Subtype /Movie /Movie << /F (m.mpg) >> >>"});
  LinkAction* action = doc.action(10);
  ASSERT_NE(action, nullptr);
  MediaPlayParams* p = ((LinkMedia*)action)->getPlayParams();
  // The record points back to the action it was taken from.
  EXPECT_EQ(p->action, (LinkMedia*)action);
  EXPECT_EQ(p->windowType, 3);
  // -1 lies outside the 0 to 255 of a colour part, so it cannot be mistaken for black.
  EXPECT_EQ(p->bgRed, -1);
  EXPECT_EQ(p->repeatCount, 1.0);
  EXPECT_EQ(p->volume, 100);
  EXPECT_EQ(p->windowPosition, 4);
  EXPECT_EQ(p->titleBar, 1);
  EXPECT_EQ(p->settings.level, 100);
  EXPECT_EQ(p->playerMarks[0], -1);
  EXPECT_EQ(p->annotNum, 11);  // copied from the action's annotation
  EXPECT_TRUE(((LinkMedia*)action)->hasAnnotRef());
  delete action;
}

TEST_F(LinkMediaTest, SelectorsNamingThemselvesEnd) {
  // Each selector names itself three times: without a bound, 3^16 dictionaries.
  MediaDoc doc(
      {"<< /S /Rendition /OP 0 /AN 3 0 R /R 11 0 R /JS (x) >>", "<< /S /SR /R [11 0 R 11 0 R 11 0 R] >>"});
  // Without a bound this call would visit about 43 million dictionaries (3^16), so a regression
  // shows up as a test that hardly ends, not as a failed comparison.
  LinkAction* action = doc.action(10);
  ASSERT_NE(action, nullptr);  // usable through its script, without a rendition
  EXPECT_EQ(((LinkRendition*)action)->getRendition(), nullptr);
  // The text says OP 0, but without a rendition the operation reads back as -1. Only the script
  // keeps the action alive; the same action without JS is refused in the rendition test above.
  EXPECT_EQ(((LinkRendition*)action)->getOp(), -1);
  delete action;
}
