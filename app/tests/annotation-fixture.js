// The page of kv_app_annotation_tests, made by mutool: two lines of text, then a square, an
// ellipse, a redaction, a text box, a sticky note, a file attachment and a stamp, each with the
// appearance mutool makes, a second note in the top-left corner, and a green highlight by "KXhighlight" over a bare strip (the one kind
// menu 470's Delete takes). Rectangles are in mutool's page space (y down from the top).
//   mutool run annotation-fixture.js OUT.pdf
var out = scriptArgs[0];
var doc = new PDFDocument();
var font = doc.addSimpleFont(new Font("Helvetica"));
var resources = doc.addObject({ Font: { Helv: font } });
var contents = "BT /Helv 18 Tf 72 716 Td (The quick brown fox jumps over the lazy dog.) Tj " +
    "0 -26 Td (Pack my box with five dozen liquor jugs.) Tj ET";
doc.insertPage(-1, doc.addPage([0, 0, 612, 792], 0, resources, contents));
var page = doc.loadPage(0);
function make(type, rect, setup) {
  var a = page.createAnnotation(type);
  if (rect) a.setRect(rect);
  if (setup) setup(a);
  a.update();
  return a;
}
make("Square", [60, 540, 200, 650], function (a) { a.setColor([0, 0, 1]); a.setBorder(2); });
make("Circle", [240, 540, 380, 650], function (a) { a.setColor([1, 0, 0]); a.setBorder(2); });
make("Redact", [420, 540, 560, 650], function (a) { a.setColor([0.6, 0, 0.6]); });
make("FreeText", [60, 430, 260, 490], function (a) {
  a.setContents("Hello box");
  a.setDefaultAppearance("Helv", 16, [0, 0, 0]);
});
make("Text", [300, 470, 320, 490], function (a) { a.setContents("A note"); a.setColor([1, 0.8, 0]); });
var data = new Buffer();
data.writeLine("attached");
var spec = doc.addEmbeddedFile("a.txt", "text/plain", data, new Date(), new Date(), false);
make("FileAttachment", [380, 470, 400, 490], function (a) { a.setFilespec(spec); });
make("Stamp", [440, 420, 580, 490], function (a) { a.setIcon("Approved"); a.setColor([0, 0.5, 0]); });
// A second, cyan note in the page's top-left corner, in view at 200 % without scrolling.
make("Text", [20, 20, 40, 40], function (a) { a.setContents("Corner"); a.setColor([0, 0.8, 1]); });
make("Highlight", null, function (a) {
  a.setQuadPoints([[400, 380, 560, 380, 400, 400, 560, 400]]);
  a.setColor([0, 1, 0]);
  a.setAuthor("KXhighlight");
});
doc.save(out, "");
