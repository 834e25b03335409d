// A sticky note that the viewer draws itself (Text, /F 28: print, no zoom, no rotation) near the
// top-left corner of a 300 x 300 page filled light blue (mutool run sticky-note.js OUT.pdf).
var out = scriptArgs[0];
var doc = new PDFDocument();
var content = "0.8 0.9 1 rg 0 0 300 300 re f";
doc.insertPage(-1, doc.addPage([0, 0, 300, 300], 0, doc.addObject({}), content));
var page = doc.loadPage(0);
var note = page.createAnnotation("Text");
note.setContents("A note");
note.setAuthor("Ann");
note.setColor([1, 0, 0]);
note.setFlags(28);
// The page's own coordinates have their origin at the top left: 30 points in from both edges.
note.setRect([30, 30, 50, 50]);
note.update();
doc.save(out, "compress=no");
