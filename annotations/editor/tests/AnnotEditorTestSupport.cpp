/*
 * Builds small PDF files as text, opens them for editing and judges the saved result. A spec
 * becomes a document with fixed object numbers, a session binds an editor to the file written from
 * it, and the save appends an update. The comparison then loads source and saved file through
 * qpdf's JSON output and checks, key by key, that only the expected entries differ. Those fixed
 * numbers tie the parts together: the expected changes are named by object keys such as "10 0 R",
 * so renumbering here would break the tests' expectations.
 */
#include "annotations/editor/tests/AnnotEditorTestSupport.h"

#include <gtest/gtest.h>

#include "engine/content/fontfile/tables/BuiltinFontTables.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"

// Numbers are assigned by range, so the ranges must not meet. Pages take 3 upward and annotations
// 10 upward, which leaves room for 7 pages (objects 3 to 9) when there are annotations, and for 20
// annotations (10 to 29) when extra objects start at 30.
std::string annotDocument(const AnnotDocSpec& spec) {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R " + spec.catalogEntries + " >>");
  std::string kids;
  for (int i = 1; i <= spec.pages; ++i) kids += std::to_string(2 + i) + " 0 R ";
  f.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(spec.pages) + " >>");
  std::string annots = spec.annotsEntry;
  // A custom entry wins over the generated list, which lets a spec hold the array in an object of
  // its own. Two annotations without one give "/Annots [10 0 R 11 0 R ]"; with neither, page 1
  // gets no /Annots at all.
  if (annots.empty() && !spec.annots.empty()) {
    annots = "/Annots [";
    for (size_t i = 0; i < spec.annots.size(); ++i) annots += std::to_string(10 + i) + " 0 R ";
    annots += "]";
  }
  for (int i = 1; i <= spec.pages; ++i)
    f.object(2 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] " +
                        (i == 1 ? annots + " " + spec.page1Entries : std::string()) + " >>");
  // Each annotation names object 3, page 1, as its page, whatever the number of pages.
  for (size_t i = 0; i < spec.annots.size(); ++i)
    f.object(10 + (int)i, "<< /Type /Annot /P 3 0 R " + spec.annots[i] + " >>");
  for (const auto& [num, body] : spec.extra) {
    if (body.rfind("stream:", 0) == 0) {
      // A stream body reads "stream:<dictionary entries>|<data>". The prefix is 7 characters long
      // and the first bar ends the entries, so the entries may not contain a bar while the data
      // may. The bar has to be there.
      size_t split = body.find('|');
      f.stream(num, body.substr(7, split - 7), body.substr(split + 1));
    } else {
      f.object(num, body);
    }
  }
  return f.finishClassic("/Root 1 0 R");
}

namespace {

// The edits every kind takes: colour, width, opacity and a move.
void commonEdits(CPDFAnnotEditor& e) {
  // These calls address index 0, so the page must already be locked and the annotation under test
  // must be its first.
  e.SetColor(0, 0.8, 0.1, 0.1);
  e.SetBorder(0, 1, nullptr, 0, 2);
  e.SetOpacity(0, 0.7);
  e.MoveAnnot(0, 12, 8);
}

}  // namespace

// The table is built at the first call and lives until the program ends, so callers may keep
// references into it. Kinds that give no fourth member get an empty map of extra objects.
const std::vector<EditedKind>& editedKinds() {
  static const std::vector<EditedKind> kinds = {
      {"square", "/Subtype /Square /Rect [40 40 160 120] /C [0 0 1] /IC [1 1 0]",
       [](CPDFAnnotEditor& e) {
         // The common move keeps the size of 120 x 80; the rectangle set afterwards is 150 x 100,
         // so this kind is resized as well as moved.
         commonEdits(e);
         e.SetAnnotRect(0, false, 50, 50, 200, 150);
       }},
      {"circle", "/Subtype /Circle /Rect [40 40 160 120] /C [0 0 1]", commonEdits},
      {"line", "/Subtype /Line /Rect [0 0 1 1] /C [0 0 1] /L [40 60 200 140] /LE [/ClosedArrow /Diamond]",
       [](CPDFAnnotEditor& e) {
         // The /Rect of 1 x 1 does not enclose the line from (40, 60) to (200, 140): the geometry
         // is in /L. The kinds below with /Vertices, /InkList or /QuadPoints are set up the same
         // way.
         commonEdits(e);
         e.SetLineEndings(0, "OpenArrow", "Circle");
       }},
      {"polygon", "/Subtype /Polygon /Rect [0 0 1 1] /C [0] /IC [0.5] /Vertices [30 30 150 40 90 150]",
       commonEdits},
      {"polyline", "/Subtype /PolyLine /Rect [0 0 1 1] /C [0 0.5 0] /Vertices [30 30 150 40 90 150]",
       commonEdits},
      {"ink", "/Subtype /Ink /Rect [0 0 1 1] /C [0 0 1] /InkList [[30 30 60 90 90 40 150 120]]", commonEdits},
      {"highlight",
       "/Subtype /Highlight /Rect [0 0 1 1] /C [1 0.5 0] /QuadPoints [30 80 200 80 30 50 200 50]",
       commonEdits},
      {"underline", "/Subtype /Underline /Rect [0 0 1 1] /C [0 0 1] /QuadPoints [30 80 200 80 30 50 200 50]",
       commonEdits},
      {"strike-out", "/Subtype /StrikeOut /Rect [0 0 1 1] /C [1 0 0] /QuadPoints [30 80 200 80 30 50 200 50]",
       commonEdits},
      {"squiggly", "/Subtype /Squiggly /Rect [0 0 1 1] /C [0 0.6 0] /QuadPoints [30 80 200 80 30 50 200 50]",
       commonEdits},
      {"note", "/Subtype /Text /Rect [40 40 76 80] /C [1 1 0] /Name /Comment",
       [](CPDFAnnotEditor& e) {
         commonEdits(e);
         e.SetAnnotIcon(0, "Name", "Key");
       }},
      {"attachment", "/Subtype /FileAttachment /Rect [40 40 68 108] /C [0.5 0.5 1]",
       [](CPDFAnnotEditor& e) {
         commonEdits(e);
         e.SetAnnotIcon(0, "Name", "Paperclip");
       }},
      {"caret", "/Subtype /Caret /Rect [40 40 100 100] /C [0 0 1]", commonEdits},
      {"free text",
       "/Subtype /FreeText /Rect [20 20 200 100] /C [1 1 0.8] /DA (0 0 1 rg /Helv 12 Tf) /Contents (Old)",
       [](CPDFAnnotEditor& e) {
         // Free text has its own edits in place of the common ones: no border or opacity, but new
         // contents, which make the editor lay the text out again.
         e.SetColor(0, 0.9, 0.9, 1);
         e.SetAnnotContents(0, L"A new note");
         e.MoveAnnot(0, 10, 10);
       }},
      {"redaction",
       "/Subtype /Redact /Rect [30 50 200 80] /OC [1 0 0] /QuadPoints [30 80 200 80 30 50 200 50]",
       commonEdits},
      {"link border", "/Subtype /Link /Rect [20 20 180 60] /C [0 0 1] /BS << /W 2 >>", commonEdits},
      {"image stamp",
       "/Subtype /Stamp /Rect [20 20 220 120] /TAVRO_IMAGE 30 0 R",
       commonEdits,
       {{30,
         "stream:/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent "
         "8 "
         "/Filter /ASCIIHexDecode|FF000000FF000000FFFFFF00>"}}},
      {"button stamp",
       "/Subtype /Stamp /Rect [20 20 160 80] /MK << /CA (Approved) /BC [0 0 1] /BG [1 1 0.8] >>",
       commonEdits},
      {"screen poster",
       "/Subtype /Screen /Rect [20 20 120 120] /MK << /I 30 0 R /BG [0.9 0.9 1] /BC [0] >>",
       commonEdits,
       {{30, "stream:/Type /XObject /Subtype /Form /BBox [0 0 20 20]|0 0 1 rg 2 2 16 16 re f"}}},
      {"link button", "/Subtype /Link /Rect [20 20 160 60] /MK << /CA (Open) /BC [0 0 1] >> /BS << /W 1 >>",
       commonEdits},
      {"text field",
       "/Subtype /Widget /FT /Tx /T (name) /Rect [20 20 200 50] /V (Hello) /DA (/Helv 12 Tf 0 0 0.5 rg) "
       "/MK << /BG [1 1 0.8] /BC [0 0 1] >> /BS << /W 1 >>",
       commonEdits},
      {"check box",
       "/Subtype /Widget /FT /Btn /T (agree) /Rect [40 40 70 70] /V /Yes /AS /Yes /DA (/ZaDb 0 Tf 0 g) "
       "/MK << /BC [0] /CA (4) >> /BS << /W 1 >>",
       commonEdits},
      {"list box",
       "/Subtype /Widget /FT /Ch /T (pick) /Opt [(One) (Two) (Three)] /V (Two) /Rect [20 20 160 100] "
       "/DA (/Helv 12 Tf 0 g) /MK << /BC [0] >> /BS << /W 1 >>",
       commonEdits},
  };
  return kinds;
}

// Turns the kind into a one-annotation spec, so its annotation is always object 10 and index 0 of
// page 1, the index that the edits use.
std::string EditedKind::document() const {
  AnnotDocSpec spec;
  spec.annots = {entries};
  spec.extra = extra;
  // A widget needs a form around it: the field list names object 10, and the default resources
  // supply the /Helv and /ZaDb fonts that the kinds' /DA strings select.
  if (std::string(entries).find("/Widget") != std::string::npos) {
    spec.catalogEntries =
        "/AcroForm << /Fields [10 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 40 0 R "
        "/ZaDb 41 0 R >> >> >>";
    // 40 and 41 are assigned outright and would replace a kind's own extra objects of those
    // numbers; the kinds here use only 30.
    spec.extra[40] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    spec.extra[41] = "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>";
  }
  return annotDocument(spec);
}

EditorSession::EditorSession(const std::string& path) : EditSession(path) {
  // The standard fonts' widths, which the program's engine settings make available at start:
  // without them text set in those fonts would have no advances.
  buildStandardFontWidths();
  // The lock goes in before the editor is bound and comes out after it is unbound, so the document
  // has its lock for the whole time that the editor is attached.
  doc->setLock(&docLock);
  editor.Bind(doc, updater.get());
}

// docLock is a member of this struct and is destroyed before the base session's destructor runs.
// Taking it out of the document here keeps the base's teardown from reaching a lock that no longer
// exists.
EditorSession::~EditorSession() {
  editor.Unbind();
  doc->setLock(nullptr);
}

// Only an answer of 1 from the updater counts as success.
bool EditorSession::save(const std::string& out) { return updater->saveUpdateInfo(out.c_str(), 0) == 1; }

// The pointer leads into the map: it is null for an unknown key and otherwise lasts as long as the
// entry does.
const JsonValue* QpdfObjects::get(const std::string& key) const {
  auto it = objects.find(key);
  return it == objects.end() ? nullptr : &it->second;
}

std::vector<std::string> QpdfObjects::annotKeys(const std::string& page) const {
  std::vector<std::string> keys;
  const JsonValue* p = get(page);
  const JsonValue* annots = p ? p->find("/Annots") : nullptr;
  // qpdf writes a reference as a string such as "12 0 R", so a string here means that the array is
  // an object of its own. One step through the map reaches it; a missing page or array ends in an
  // empty list.
  if (annots && annots->kind == JsonValue::String) annots = get(annots->text);
  if (annots)
    for (const JsonValue& item : annots->items) keys.push_back(item.text);
  return keys;
}

std::string textOf(const JsonValue* v) {
  if (!v) return "(absent)";
  if (v->kind != JsonValue::String) return jsonText(*v);
  // "u:Hello" gives "Hello". Names, references and strings with another prefix come back
  // unchanged.
  return v->text.rfind("u:", 0) == 0 ? v->text.substr(2) : v->text;
}

// Nothing is stored in out until the tool has run, its output has parsed and the expected shape is
// found, so those failures leave it untouched. Existing entries are not cleared; pass a fresh
// object.
bool loadQpdfObjects(const std::string& path, QpdfObjects* out) {
  if (!haveTool("qpdf")) return false;
  std::string text;
  if (runCommandStatus(
          "qpdf --json --json-key=qpdf --json-stream-data=none " + shellQuote(path) + " 2>/dev/null",
          &text) != 0)
    return false;
  JsonValue root;
  std::string error;
  if (!parseJson(text, &root, &error)) return false;
  const JsonValue* q = root.find("qpdf");
  // In this JSON format "qpdf" is an array of two: general data about the file first, then the map
  // of objects.
  if (!q || q->items.size() < 2) return false;
  for (const JsonMember& m : q->items[1].members) {
    // "obj:10 0 R" becomes "10 0 R", the form that references take, so a reference can be used
    // directly as a key. "trailer" has no prefix and stays.
    std::string key = m.first.rfind("obj:", 0) == 0 ? m.first.substr(4) : m.first;
    if (const JsonValue* v = m.second.find("value")) {
      // Ordinary objects and the trailer carry "value". A stream carries "stream" instead, and its
      // dictionary is stored in the same map so that both can be compared alike.
      out->objects[key] = *v;
    } else if (const JsonValue* s = m.second.find("stream")) {
      if (const JsonValue* d = s->find("dict")) out->objects[key] = *d;
      out->streams.insert(key);
    }
  }
  return true;
}

// Serves comparison and failure messages: member names go unquoted and strings unescaped.
std::string jsonText(const JsonValue& v) {
  switch (v.kind) {
    case JsonValue::Null:
      return "null";
    case JsonValue::Bool:
      return v.boolean ? "true" : "false";
    case JsonValue::Number:
      // The number's source text is kept, so 1 and 1.0 count as different.
      return v.text;
    case JsonValue::String:
      return "\"" + v.text + "\"";
    case JsonValue::Array: {
      std::string s = "[";
      for (size_t i = 0; i < v.items.size(); ++i) s += (i ? "," : "") + jsonText(v.items[i]);
      return s + "]";
    }
    case JsonValue::Object: {
      std::string s = "{";
      for (size_t i = 0; i < v.members.size(); ++i)
        s += (i ? "," : "") + v.members[i].first + ":" + jsonText(v.members[i].second);
      return s + "}";
    }
  }
  return "";
}

// Compares the two dictionaries one level deep: {A:1, B:2} against {B:3, C:4} gives A, B and C.
// The order of these keys does not matter, but the order inside a nested dictionary does, since
// values are compared as text.
std::set<std::string> changedKeys(const JsonValue& before, const JsonValue& after) {
  std::set<std::string> keys;
  for (const JsonMember& m : before.members) {
    const JsonValue* other = after.find(m.first);
    if (!other || jsonText(*other) != jsonText(m.second)) keys.insert(m.first);
  }
  for (const JsonMember& m : after.members)
    if (!before.find(m.first)) keys.insert(m.first);
  return keys;
}

void expectIncrementalEdit(const std::string& source, const std::string& saved,
                           const std::map<std::string, std::set<std::string>>& changed, int newNonStreams) {
  std::string src = readWholeFile(source), out = readWholeFile(saved);
  // The ASSERT checks leave only this function; a caller continues after a failure here.
  ASSERT_GT(out.size(), src.size());
  EXPECT_EQ(out.compare(0, src.size(), src), 0) << "the source is no byte prefix of the saved file";
  // Without qpdf the checks end here, with just the size and the byte prefix verified.
  if (!haveTool("qpdf")) return;
  std::string report;
  EXPECT_EQ(runCommandStatus("qpdf --check " + shellQuote(saved) + " 2>&1", &report), 0) << report;
  EXPECT_EQ(report.find("WARNING"), std::string::npos) << report;
  QpdfObjects before, after;
  ASSERT_TRUE(loadQpdfObjects(source, &before));
  ASSERT_TRUE(loadQpdfObjects(saved, &after));
  for (const auto& [key, value] : before.objects) {
    // An update writes a trailer of its own, so differences there are expected.
    if (key == "trailer") continue;
    const JsonValue* now = after.get(key);
    ASSERT_NE(now, nullptr) << key << " is gone";
    auto allowed = changed.find(key);
    std::set<std::string> keys = changedKeys(value, *now);
    // An object that the caller did not name must have no difference at all. For a stream that
    // means its dictionary, since the data is not loaded.
    if (allowed == changed.end()) {
      EXPECT_TRUE(keys.empty()) << key << " changed: " << jsonText(*now);
      continue;
    }
    // "?/Key" allows a change without asking for one.
    std::set<std::string> required, optional;
    // With {"/C", "?/Rect"}, /C is required and /Rect optional. If both differ, /Rect is dropped
    // below and {/C} matches; if only /Rect differs, the check fails because /C was meant to
    // change.
    for (const std::string& k : allowed->second)
      (k[0] == '?' ? optional : required).insert(k[0] == '?' ? k.substr(1) : k);
    for (const std::string& k : optional)
      if (!required.count(k)) keys.erase(k);
    EXPECT_EQ(keys, required) << key << ": " << jsonText(*now);
  }
  int nonStreams = 0;
  std::string listed;
  for (const auto& [key, value] : after.objects) {
    // Only objects that are new in the saved file and are not streams go on to be counted.
    if (key == "trailer" || before.get(key) || after.streams.count(key)) continue;
    // Generated text brings its fonts and the form's resources that name them.
    const JsonValue* type = value.find("/Type");
    if ((type && (type->text == "/Font" || type->text == "/Encoding" || type->text == "/FontDescriptor")) ||
        value.find("/DR"))
      continue;
    ++nonStreams;
    listed += key + " " + jsonText(value) + "\n";
  }
  EXPECT_EQ(nonStreams, newNonStreams) << listed;
}
