// Every annotation subtype the viewer reads, with a note, its reply and an author, on page 1 of a
// letter page (mutool run every-annotation.js OUT.pdf). mutool takes the page's coordinates from
// its top: quads run from their upper edge to their lower one.
var out = scriptArgs[0];
var doc = new PDFDocument();
var content = "0.9 0.9 1 rg 40 40 532 712 re f 0 g BT /F1 14 Tf 60 700 Td (Annotated page) Tj ET";
var font = doc.addSimpleFont(new Font("Helvetica"));
var resources = doc.addObject({ Font: { F1: font } });
doc.insertPage(-1, doc.addPage([0, 0, 612, 792], 0, resources, content));
var page = doc.loadPage(0);
function make(type, rect, fill) {
  var a = page.createAnnotation(type);
  if (rect) a.setRect(rect);
  if (fill) fill(a);
  a.setAuthor("Ann");
  a.update();
  return a;
}
var note = make("Text", [60, 620, 80, 640], function (a) { a.setContents("A note"); a.setColor([1, 1, 0]); });
make("FreeText", [100, 600, 300, 640], function (a) { a.setContents("Free text"); });
make("Line", null, function (a) { a.setLine([60, 560], [260, 580]); a.setColor([1, 0, 0]); a.setBorder(2); });
make("Square", [300, 540, 380, 600], function (a) { a.setColor([0, 0, 1]); a.setInteriorColor([0.8, 0.8, 1]); });
make("Circle", [400, 540, 480, 600], function (a) { a.setColor([0, 0.5, 0]); });
make("Highlight", null, function (a) { a.setQuadPoints([[60, 695, 200, 695, 60, 715, 200, 715]]); a.setColor([1, 1, 0]); });
make("Underline", null, function (a) { a.setQuadPoints([[60, 695, 200, 695, 60, 715, 200, 715]]); a.setColor([0, 0, 1]); });
make("StrikeOut", null, function (a) { a.setQuadPoints([[220, 695, 300, 695, 220, 715, 300, 715]]); a.setColor([1, 0, 0]); });
make("Ink", null, function (a) { a.setInkList([[[60, 400], [120, 460], [180, 400]], [[200, 400], [260, 460]]]); a.setColor([0.5, 0, 0.5]); a.setBorder(3); });
make("Stamp", [300, 380, 450, 430], function (a) { a.setIcon("Approved"); });
make("FileAttachment", [500, 400, 520, 420], null);
make("Redact", [60, 300, 200, 330], null);
make("PolyLine", null, function (a) { a.setVertices([[300, 300], [350, 340], [400, 300]]); a.setColor([0, 0, 0]); });
make("Polygon", null, function (a) { a.setVertices([[420, 300], [470, 340], [520, 300]]); a.setColor([0, 0.6, 0.6]); });
// The note's reply, and an open pop-up of the square.
var reply = page.createAnnotation("Text");
reply.setRect([60, 620, 80, 640]);
reply.setContents("A reply");
reply.setAuthor("Bob");
reply.update();
var replyObj = reply.getObject();
replyObj.IRT = note.getObject();
replyObj.F = 2;
doc.save(out, "compress=no");
