// Action and destination dictionaries of every kind through the parser: the kind and fields
// each gives, or the warning that rejects it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/links/LinkAction.h"
#include "engine/document/links/LinkDest.h"
#include "engine/document/links/LinkFormActions.h"
#include "engine/document/links/LinkMedia.h"
#include "engine/document/links/LinkNavigation.h"
#include "engine/document/links/LinkRendition.h"
#include "engine/document/links/MediaPlayParams.h"
#include "engine/document/links/MultimediaFile.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace {

// A null string shows as "-", so a missing entry reads differently from an empty one in the
// expected lines.
std::string str(const ByteString* s) { return s ? std::string(s->data, s->length) : "-"; }

// %g drops trailing zeros, so 100.0 prints as 100 and 1.5 stays 1.5, the way the case table writes
// them.
std::string num(double v) {
  char buf[32];
  snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string destText(const LinkDest* d) {
  // Indexed by getKind(), so the names must stand in the order of the kind values.
  static const char* const kinds[] = {"XYZ", "Fit", "FitH", "FitV", "FitR", "FitB", "FitBH", "FitBV"};
  std::string out = "[";
  out += d->isPageRef()
             ? "ref" + std::to_string(d->getPageRef().num) + "/" + std::to_string(d->getPageRef().gen)
             : "p" + std::to_string(d->getPageNum());
  out += std::string(" ") + kinds[d->getKind()];
  if (d->getKind() == destXYZ)
    out += " " + num(d->getLeft()) + " " + num(d->getTop()) + " " + num(d->getZoom()) + " " +
           std::to_string(d->getChangeLeft()) + std::to_string(d->getChangeTop()) +
           std::to_string(d->getChangeZoom());
  if (d->getKind() == destFitH || d->getKind() == destFitBH)
    out += " " + num(d->getTop()) + " " + std::to_string(d->getChangeTop());
  if (d->getKind() == destFitV || d->getKind() == destFitBV)
    out += " " + num(d->getLeft()) + " " + std::to_string(d->getChangeLeft());
  // Left, bottom, right, top is the order of the PDF array, so /FitR 10 20 30 40 reads back as the
  // same four numbers.
  if (d->getKind() == destFitR)
    out += " " + num(d->getLeft()) + " " + num(d->getBottom()) + " " + num(d->getRight()) + " " +
           num(d->getTop());
  return out + "]";
}

// An action without a media file gives "nofile", and the word "embedded" appears only when the
// file has an embedded stream.
std::string fileText(MultimediaFile* f) {
  if (!f) return "nofile";
  return "file " + str(f->getFileName()) + " type " + str(f->getContentType()) +
         (f->hasEmbeddedStream() ? " embedded" : "");
}

// The getter is a plain function pointer on an untyped owner, so hide targets and form fields go
// through one printer; the callers' lambdas convert to it only because they capture nothing.
std::string fieldsText(int count, PdfObject* (*get)(const void*, int), const void* owner) {
  std::string out = std::to_string(count) + " [";
  for (int i = 0; i < count; ++i) {
    PdfObject* f = get(owner, i);
    // A string shows in parentheses and a reference as 12R. A question mark would reveal that the
    // parser kept an entry of some other type.
    out += (i ? " " : "") + (f->isString() ? "(" + str(f->getString()) + ")"
                             : f->isRef()  ? std::to_string(f->getRefNum()) + "R"
                                           : "?");
  }
  return out + "]";
}

// Every field a test compares, in one line.
std::string describe(LinkAction* a) {
  // Rejected actions are expected under this word, so they can share the table with the accepted
  // ones.
  if (!a) return "null";
  // The kind alone selects the cast, so each kind value must belong to exactly the class its
  // branch names.
  switch (a->getKind()) {
    case actionGoTo: {
      LinkGoTo* g = (LinkGoTo*)a;
      // An explicit destination is shown when there is one, so "goto name Chapter" also proves
      // that getDest() is null.
      return "goto " + (g->getDest() ? destText(g->getDest()) : "name " + str(g->getNamedDest()));
    }
    case actionGoToR: {
      LinkGoToR* g = (LinkGoToR*)a;
      return "gotor " + str(g->getFileName()) + " " +
             (g->getDest() ? destText(g->getDest()) : "name " + str(g->getNamedDest())) + " nw" +
             std::to_string(g->getNewWindow());
    }
    case actionLaunch: {
      LinkLaunch* l = (LinkLaunch*)a;
      return "launch " + str(l->getFileName()) + " " + str(l->getParams()) + " nw" +
             std::to_string(l->getNewWindow());
    }
    case actionURI:
      return "uri " + str(((LinkURI*)a)->getURI()) + " " + std::to_string(((LinkURI*)a)->getFromPageText());
    case actionNamed:
      return "named " + str(((LinkNamed*)a)->getName());
    case actionArticle: {
      // Threads and beads can be given by reference or index, threads also by title. The forms not
      // used show as 0, -1 or "-": /D 1 /B 2 gives "- - 0/0 1 bead 0 2".
      LinkArticle* t = (LinkArticle*)a;
      return "thread " + str(t->getFileName()) + " " + str(t->getThreadTitle()) + " " +
             std::to_string(t->getThreadNum()) + "/" + std::to_string(t->getThreadGen()) + " " +
             std::to_string(t->getThreadIndex()) + " bead " + std::to_string(t->getBeadNum()) + " " +
             std::to_string(t->getBeadIndex());
    }
    case actionMovie: {
      LinkMovie* m = (LinkMovie*)a;
      return "movie " + fileText(m->getMediaFile()) + " op " + str(m->getOperation()) + " annot " +
             std::to_string(m->getAnnotRef().num) + " win " + std::to_string(m->getWindowType());
    }
    case actionSound: {
      LinkSound* s = (LinkSound*)a;
      return "sound " + fileText(s->getMediaFile()) + " annot " + std::to_string(s->getAnnotRef().num) +
             " win " + std::to_string(s->getWindowType());
    }
    case actionRendition: {
      // A rendition without a usable clip shows "nofile"; the last case of the table has this
      // beside a script that keeps the action valid.
      LinkRendition* r = (LinkRendition*)a;
      return "rendition op " + std::to_string(r->getOp()) + " js " + str(r->getScript()) + " annot " +
             std::to_string(r->getAnnotRef().num) + " r " + std::to_string(r->getRenditionNum()) + " " +
             (r->getMediaFile() ? fileText(r->getMediaFile()) : "nofile");
    }
    case actionMediaExecute: {
      LinkMediaExecute* e = (LinkMediaExecute*)a;
      return "execute " + str(e->getCommand()) + " " + std::to_string(e->getTargetNum());
    }
    case actionJavaScript:
      // The length and the first 12 characters are enough to tell the scripts apart and keep 2500
      // characters out of the expected line.
      return "js " + std::to_string(((LinkJavaScript*)a)->getScript()->length) + " " +
             str(((LinkJavaScript*)a)->getScript()).substr(0, 12);
    case actionHide: {
      LinkHide* h = (LinkHide*)a;
      return "hide " + std::to_string(h->getHide()) + " " +
             fieldsText(
                 h->getTargetCount(), [](const void* o, int i) { return ((const LinkHide*)o)->getTarget(i); },
                 h);
    }
    case actionSubmitForm: {
      LinkSubmitForm* s = (LinkSubmitForm*)a;
      return "submit " + str(s->getURL()) + " flags " + std::to_string(s->getFlags()) + " " +
             fieldsText(
                 s->getFieldCount(),
                 [](const void* o, int i) { return ((const LinkSubmitForm*)o)->getField(i); }, s);
    }
    case actionResetForm: {
      LinkResetForm* r = (LinkResetForm*)a;
      return "reset flags " + std::to_string(r->getFlags()) + " " +
             fieldsText(
                 r->getFieldCount(),
                 [](const void* o, int i) { return ((const LinkResetForm*)o)->getField(i); }, r);
    }
    case actionSetOCGState:
      // Counts every entry of the state array, names included: [/OFF 13 0 R] gives 2.
      return "ocg " + std::to_string(((LinkSetOCGState*)a)->getState()->getLength()) + " rb" +
             std::to_string(((LinkSetOCGState*)a)->getPreserveRB());
    case actionUnknown:
      return "unknown " + str(((LinkUnknown*)a)->getActionName());
    default:
      // A kind without a branch still gives a line with its number, so the comparison fails
      // readably.
      return "kind " + std::to_string(a->getKind());
  }
}

// Holds bare pointers, so the texts must outlive every use. Literals do; a test that builds its
// texts at run time has to keep them itself.
struct Case {
  const char* action;    // the action dictionary (or, for a bare D, the whole GoTo)
  const char* expected;  // describe() of the result
  const char* message;   // the report it gives ("" none)
};

// Stored as a stream, it checks that a script reached by reference comes back whole, with all 2500
// characters.
const std::string js2500(2500, 'j');

// Objects the cases refer to: 3 the page, 12 a field, 13 a group, 14 a rich-media annotation,
// 15 a movie annotation, 16 a sound, 17 a long script, 18 and 19 renditions, 20 a thread,
// 21 a bead, 22 a sound of 12 bits, 23 a rendition over a zip, 24 a rendition without clip.
std::string fixture(const std::vector<Case>& cases) {
  PdfFixture pdf;
  // Chapter is the one named destination, kept in the catalog's Dests dictionary; the tests look
  // it up through findDest().
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R /Dests << /Chapter [3 0 R /Fit] >> >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  pdf.object(12, "<< /T (field) /FT /Tx >>");
  pdf.object(13, "<< /Type /OCG /Name (Layer) >>");
  pdf.object(14, "<< /Type /Annot /Subtype /RichMedia /Rect [0 0 10 10] >>");
  pdf.object(15, "<< /Type /Annot /Subtype /Movie /Rect [0 0 10 10] /Movie << /F (m.mpg) >> >>");
  // This sound has 16 bits a sample and is accepted as audio/pcm; object 22 has 12, and its case
  // expects no action.
  pdf.stream(16, "/Type /Sound /R 22050 /B 16 /C 1 /E /Signed", "abcdefgh");
  pdf.stream(17, "", js2500);
  // The plain zip type comes back as the slideshow type in the case that uses object 18, while
  // object 19 names its own type and keeps it.
  std::string clip = "/C << /S /MCD /CT (application/zip) /D << /Type /Filespec /F (book.zip) >> >>";
  pdf.object(18, "<< /S /MR /N (Clip) " + clip + " >>");
  pdf.object(19, "<< /S /MR /C << /S /MCD /CT (application/vnd.tavro.zip-html) /D << /F (page.zip) >> >> >>");
  pdf.object(20, "<< /Type /Thread /I << /Title (T) >> >>");
  pdf.object(21, "<< /Type /Bead /T 20 0 R >>");
  pdf.stream(22, "/Type /Sound /R 8000 /B 12", "abc");
  pdf.object(23, "<< /S /MR /C << /S /MCD /CT (video/mp4) /D << /F (clip.mp4) >> >> >>");
  pdf.object(24, "<< /S /MR /N (no clip) >>");
  // Case i becomes object 100 + i, the number by which the tests fetch it and by which cases refer
  // to each other in Next.
  for (size_t i = 0; i < cases.size(); ++i) pdf.object(100 + (int)i, cases[i].action);
  return pdf.finishClassic("/Root 1 0 R");
}

// Page numbers in an array start at 0 and are shown from 1, so [2 /XYZ] gives p3, although the
// document has a single page: parsing does not check the page count. A wrongly typed position
// rejects an XYZ destination but turns FitH and FitR into Fit; both are reported. An empty message
// demands that nothing is reported, which also holds for some rejected actions, such as a Named
// action whose N is a string.
const std::vector<Case> cases = {
    // Destinations (a GoTo's D).
    {"<< /S /GoTo /D [2 /XYZ 100 700 0] >>", "goto [p3 XYZ 100 700 0 111]", ""},
    {"<< /S /GoTo /D [2 /XYZ] >>", "goto [p3 XYZ 0 0 0 000]", ""},
    {"<< /S /GoTo /D [2 /XYZ null null null] >>", "goto [p3 XYZ 0 0 0 000]", ""},
    {"<< /S /GoTo /D [2 /XYZ 5 null 1.5] >>", "goto [p3 XYZ 5 0 1.5 101]", ""},
    {"<< /S /GoTo /D [3 0 R /Fit] >>", "goto [ref3/0 Fit]", ""},
    {"<< /S /GoTo /D [3 0 R /FitH (text)] >>", "goto [ref3/0 Fit]", "Bad annotation destination position"},
    {"<< /S /GoTo /D [3 0 R /FitH] >>", "null", "Annotation destination array is too short"},
    {"<< /S /GoTo /D [3 0 R /FitH 500] >>", "goto [ref3/0 FitH 500 1]", ""},
    {"<< /S /GoTo /D [3 0 R /FitH null] >>", "goto [ref3/0 FitH 0 0]", ""},
    {"<< /S /GoTo /D [0 /FitV 72] >>", "goto [p1 FitV 72 1]", ""},
    {"<< /S /GoTo /D [0 /FitR 1 2 3] >>", "null", "Annotation destination array is too short"},
    {"<< /S /GoTo /D [0 /FitR 1 2 (x) 4] >>", "goto [p1 Fit]", "Bad annotation destination position"},
    {"<< /S /GoTo /D [0 /FitR 10 20 30 40] >>", "goto [p1 FitR 10 20 30 40]", ""},
    {"<< /S /GoTo /D [0 /FitB] >>", "goto [p1 FitB]", ""},
    {"<< /S /GoTo /D [0 /FitBH 9] >>", "goto [p1 FitBH 9 1]", ""},
    {"<< /S /GoTo /D [0 /FitBV null] >>", "goto [p1 FitBV 0 0]", ""},
    {"<< /S /GoTo /D [0] >>", "null", "Annotation destination array is too short"},
    {"<< /S /GoTo /D [/Page /Fit] >>", "null", "Bad annotation destination"},
    {"<< /S /GoTo /D [0 /Zoom 2] >>", "null", "Unknown annotation destination type"},
    {"<< /S /GoTo /D [0 /XYZ (a) 1 1] >>", "null", "Bad annotation destination position"},
    {"<< /S /GoTo /D /Chapter >>", "goto name Chapter", ""},
    {"<< /S /GoTo /D (Chapter) >>", "goto name Chapter", ""},
    {"<< /S /GoTo /D 5 >>", "null", "Illegal annotation destination"},
    // The action types.
    {"<< /S /SomethingElse >>", "unknown SomethingElse", ""},
    {"<< /D [0 /Fit] >>", "null", "Bad annotation action"},
    {"<< /S (GoTo) /D [0 /Fit] >>", "null", "Bad annotation action"},
    {"<< /S /GoToR /F (other.pdf) /D [0 /Fit] >>", "gotor other.pdf [p1 Fit] nw0", ""},
    {"<< /S /GoToR /F << /UF (u.pdf) /F (f.pdf) >> /D (n) /NewWindow true >>", "gotor u.pdf name n nw1", ""},
    {"<< /S /GoToR /F << /DOS (d.pdf) /UF (u.pdf) >> /D (n) >>", "gotor d.pdf name n nw0", ""},
    {"<< /S /GoToR /F << /Type /Filespec >> /D (n) >>", "null", "Illegal file spec in link"},
    {"<< /S /Launch /F (prog.exe) >>", "launch prog.exe - nw1", ""},
    {"<< /S /Launch /F (a.exe) /Win << /F (b.exe) /P (-x) >> >>", "launch a.exe - nw1", ""},
    {"<< /S /Launch /Win << /F (b.exe) /P (-x) >> /NewWindow false >>", "launch b.exe -x nw0", ""},
    {"<< /S /Launch >>", "null", "Bad launch-type link action"},
    {"<< /S /URI /URI (../rel.html#top) >>", "uri ../rel.html#top 0", ""},
    {"<< /S /URI /URI /http >>", "null", "Illegal URI-type link"},
    {"<< /S /Named /N /NextPage >>", "named NextPage", ""},
    {"<< /S /Named /N (NextPage) >>", "null", ""},
    {"<< /S /Thread /D 1 /B 2 >>", "thread - - 0/0 1 bead 0 2", ""},
    {"<< /S /Thread /D (Title) >>", "thread - Title 0/0 -1 bead 0 -1", ""},
    {"<< /S /Thread /F (t.pdf) /D 20 0 R /B 21 0 R >>", "thread t.pdf - 20/0 -1 bead 21 -1", ""},
    {"<< /S /Thread /D << /I << >> >> >>", "null", ""},
    {"<< /S /JavaScript /JS (app.alert\\(1\\)) >>", "js 12 app.alert(1)", ""},
    {"<< /S /JavaScript /JS 17 0 R >>", "js 2500 jjjjjjjjjjjj", ""},
    {"<< /S /JavaScript >>", "null", ""},
    {"<< /S /Hide /T [/Name (field) 12 0 R] >>", "hide 1 2 [(field) 12R]", ""},
    {"<< /S /Hide /T /Foo >>", "null", ""},
    {"<< /S /Hide /T (field) /H false >>", "hide 0 1 [(field)]", ""},
    {"<< /S /Hide /T 12 0 R >>", "hide 1 1 [12R]", ""},
    {"<< /S /SubmitForm /F << /FS /URL /F (http://x/y) >> /Fields [(a) 12 0 R 7] /Flags 4 >>",
     "submit http://x/y flags 4 2 [(a) 12R]", ""},
    {"<< /S /SubmitForm /F (http://x/y) >>", "null", ""},
    {"<< /S /ResetForm >>", "reset flags 0 0 []", ""},
    {"<< /S /ResetForm /Fields [(a)] /Flags 1 >>", "reset flags 1 1 [(a)]", ""},
    {"<< /S /SetOCGState /State [/OFF 13 0 R] >>", "ocg 2 rb1", ""},
    {"<< /S /SetOCGState /State [/OFF] >>", "null", ""},
    {"<< /S /SetOCGState /State [/Toggle 13 0 R] /PreserveRB false >>", "ocg 2 rb0", ""},
    {"<< /S /RichMediaExecute /CMD << /C (play) >> /TA 14 0 R >>", "execute play 14", ""},
    {"<< /S /RichMediaExecute /CMD << /C (play) >> /TA << /Subtype /RichMedia >> >>", "null", ""},
    // Media actions.
    {"<< /S /Movie /Annotation 15 0 R >>", "movie file m.mpg type - op Play annot 15 win 3", ""},
    {"<< /S /Movie /Annotation 15 0 R /Operation /Stop >>", "movie file m.mpg type - op Stop annot 15 win 3",
     ""},
    {"<< /S /Movie /T (named movie) >>", "null", ""},
    {"<< /S /Sound /Sound 16 0 R >>", "sound file - type audio/pcm embedded annot 0 win 3", ""},
    {"<< /S /Sound /Sound 22 0 R >>", "null", ""},
    {"<< /S /Sound >>", "null", ""},
    {"<< /S /Rendition /OP 0 /AN 15 0 R /R 18 0 R >>",
     "rendition op 0 js - annot 15 r 18 file book.zip type application/vnd.tavro.zip-slideshow", ""},
    {"<< /S /Rendition /OP 0 /AN 15 0 R /R 19 0 R >>",
     "rendition op 0 js - annot 15 r 19 file page.zip type application/vnd.tavro.zip-html", ""},
    {"<< /S /Rendition /OP 1 /R 23 0 R >>", "null", "Rendition action is missing both the OP and JS key "},
    {"<< /S /Rendition /OP 7 /R 23 0 R >>", "rendition op 7 js - annot 0 r 23 file clip.mp4 type video/mp4",
     ""},
    {"<< /S /Rendition /OP 0 /AN 15 0 R /R 24 0 R >>", "null",
     "Rendition action is missing both the OP and JS key "},
    {"<< /S /Rendition /OP 0 /AN 15 0 R /R 24 0 R /JS (play\\(\\)) >>",
     "rendition op -1 js play() annot 15 r 24 nofile", ""},
};

class LinkActionTest : public testing::Test {
protected:
  // Runs before each test body, so the lock is there before the test opens a document.
  void SetUp() override { createRefCountLock(); }
};

}  // namespace

// One document holds all the cases. Each is fetched by reference, parsed, described and compared,
// and its own text is added to a failure so that the row can be found.
TEST_F(LinkActionTest, EveryKindGivesItsFieldsOrItsWarning) {
  // Declared before the document and so destroyed after it; the file stays in place while the
  // document is in use.
  TempFile file(fixture(cases));
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  ASSERT_TRUE(doc.isOk());
  for (size_t i = 0; i < cases.size(); ++i) {
    // New for each case, so a report from one can neither satisfy nor spoil the next.
    ErrorCapture errors;
    PdfObject ref, dict;
    ref.makeRef(100 + (int)i, 0);
    ref.fetch(doc.getXRef(), &dict);
    // The parser works on the resolved dictionary; the reference goes along so that the action can
    // record its object number.
    LinkAction* action = LinkAction::parse(&doc, &dict, &ref, nullptr, 0);
    EXPECT_EQ(describe(action), cases[i].expected) << cases[i].action;
    if (*cases[i].message)
      EXPECT_TRUE(errors.has(cases[i].message)) << cases[i].action << "\n" << errors.joined();
    else
      EXPECT_TRUE(errors.empty()) << cases[i].action << "\n" << errors.joined();
    if (action) {
      // Reached through a reference: the action knows its object.
      EXPECT_EQ(action->getObjNum(), 100 + (int)i);
      delete action;
    }
    dict.release();
  }
}

// Next mixes a reference and a direct dictionary. It has to remain an array until parseNext()
// turns it into actions, of which the referenced one must know that it is object 101.
TEST_F(LinkActionTest, DirectActionsHaveNoObjectAndKeepTheirNextAsStored) {
  // Only the action texts matter here, since fixture() reads nothing else of a case; expected line
  // and message stay empty.
  TempFile file(fixture({{"<< /S /Named /N /FirstPage /Next [101 0 R << /S /URI /URI (u) >>] >>", "", ""},
                         {"<< /S /Named /N /LastPage >>", "", ""}}));
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  ASSERT_TRUE(doc.isOk());
  PdfObject dict;
  doc.getXRef()->fetch(100, 0, &dict);
  // The dictionary does come from object 100, but without a reference argument the parser is not
  // told so, and number and generation must both be 0.
  LinkAction* action = LinkAction::parse(&doc, &dict, nullptr, nullptr, 0);
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->getObjNum(), 0);
  EXPECT_EQ(action->getObjGen(), 0);
  ASSERT_TRUE(action->getNext()->isArray());
  std::vector<LinkAction*> next;
  // The actions come out in array order and belong to the caller, which deletes them below.
  action->parseNext(&doc, &next);
  ASSERT_EQ(next.size(), 2u);
  EXPECT_EQ(describe(next[0]), "named LastPage");
  EXPECT_EQ(next[0]->getObjNum(), 101);
  EXPECT_EQ(describe(next[1]), "uri u 0");
  for (LinkAction* a : next) delete a;
  delete action;
  dict.release();
}

// Two separate steps are covered: parseDest() turns a name into a go-to action that still holds
// the name, and the catalog's findDest() turns a name into a destination, or null for an unknown
// one.
TEST_F(LinkActionTest, BareDestinationsAndNamedDestinations) {
  TempFile file(fixture({}));
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  ASSERT_TRUE(doc.isOk());
  // Must exist before the parsing below, because the report about the number is checked
  // afterwards.
  ErrorCapture errors;
  PdfObject name;
  name.makeName("Chapter");
  LinkAction* action = LinkAction::parseDest(&name);
  EXPECT_EQ(describe(action), "goto name Chapter");
  delete action;
  name.release();
  PdfObject number;
  // A bare integer is not a destination, even though 3 is the page's object number: null and a
  // report are expected.
  number.makeInt(3);
  EXPECT_EQ(LinkAction::parseDest(&number), nullptr);
  EXPECT_TRUE(errors.has("Illegal annotation destination"));
  ByteString chapter("Chapter"), missing("Missing");
  LinkDest* dest = doc.getCatalog()->findDest(&chapter);
  ASSERT_NE(dest, nullptr);
  EXPECT_EQ(destText(dest), "[ref3/0 Fit]");
  // findDest() hands over an object that the caller deletes.
  delete dest;
  EXPECT_EQ(doc.getCatalog()->findDest(&missing), nullptr);
}

// The rows fix the order of preference: DOS before UF before F. An F that is not a string gives no
// name.
TEST_F(LinkActionTest, FileSpecificationNames) {
  // Kept across all rows, so the final count also proves that the three good rows report nothing
  // and the last one reports once.
  ErrorCapture errors;
  struct {
    const char* dict;
    const char* name;
  } rows[] = {{"<< /UF (u) /F (f) >>", "u"},
              {"<< /DOS (d) /UF (u) /F (f) >>", "d"},
              {"<< /F (f) >>", "f"},
              {"<< /F 3 >>", nullptr}};
  for (auto& row : rows) {
    std::string pdf =
        makePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>", row.dict});
    FixtureTable table(pdf);
    PdfObject spec;
    // row.dict is the third object handed to makePdf(), hence number 3.
    table->fetch(3, 0, &spec);
    ByteString* name = parseFileSpecName(&spec);
    // Null becomes a word on both sides, because a std::string must not be built from a null
    // pointer.
    EXPECT_EQ(name ? std::string(name->data) : "null", row.name ? row.name : "null") << row.dict;
    delete name;
    spec.release();
  }
  EXPECT_EQ(errors.count("Illegal file spec in link"), 1);
}

// The walk has to end although the Next entries form loops, keep a depth-first order, and stop at
// the bound on a chain that does not loop.
TEST_F(LinkActionTest, NextChainsAreWalkedInOrderWithoutLoopsAndWithABound) {
  // 100 -> [101 102], 101 -> 103 -> 100 (back to the start), 102 -> 102 (itself).
  std::vector<Case> chain = {
      {"<< /S /Named /N /A /Next [101 0 R 102 0 R] >>", "", ""},
      {"<< /S /Named /N /B /Next 103 0 R >>", "", ""},
      {"<< /S /Named /N /C /Next 102 0 R >>", "", ""},
      {"<< /S /Named /N /D /Next << /S /Named /N /E /Next 100 0 R >> >>", "", ""},
  };
  // 104 ... 1603: a chain longer than the bound.
  std::vector<std::string> texts;
  // i = 0 gives object 104 with Next 105, and i = 1499 gives object 1603 with Next 1604, which the
  // fixture does not define. Without a bound, 1499 actions would follow the first.
  for (int i = 0; i < 1500; ++i)
    texts.push_back("<< /S /Named /N /X /Next " + std::to_string(105 + i) + " 0 R >>");
  // The c_str() pointers stay valid because texts is complete by now; adding to it later could
  // move the strings.
  for (const std::string& t : texts) chain.push_back({t.c_str(), "", ""});
  TempFile file(fixture(chain));
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  ASSERT_TRUE(doc.isOk());
  // Gives the names from the first action on, and the number of actions that follow it.
  auto walk = [&](int num) {
    PdfObject ref, dict;
    ref.makeRef(num, 0);
    ref.fetch(doc.getXRef(), &dict);
    LinkAction* first = LinkAction::parse(&doc, &dict, &ref, nullptr, 0);
    // Released before the chain is walked, so the action must hold on to its Next without this
    // object.
    dict.release();
    std::vector<LinkAction*> rest;
    // rest receives the actions after the first, without the first itself; both are deleted here.
    collectActionChain(&doc, first, &rest);
    // Cuts off the six characters of "named " and leaves the bare name.
    std::string names = describe(first).substr(6);
    for (LinkAction* a : rest) {
      names += " " + describe(a).substr(6);
      delete a;
    }
    delete first;
    return std::make_pair(names, rest.size());
  };
  // B's own chain is finished before the second entry of A's array, so B, D and the direct E come
  // ahead of C. E leads back to object 100, which was already visited and adds nothing.
  EXPECT_EQ(walk(100).first, "A B D E C");
  // Object 102 names itself as its next action and must still appear once.
  EXPECT_EQ(walk(102).first, "C");
  // Created after the two looping walks, so only the reports of the long chain are captured.
  ErrorCapture errors;
  // The bound counts the actions after the first. Since 1499 could follow object 104, this holds
  // only while maxChainActions is no larger than that.
  EXPECT_EQ(walk(104).second, (size_t)LinkAction::maxChainActions);
  EXPECT_TRUE(errors.has("Action chain is too long"));
}
