"""The copy Kaviro.exe saved after a quiz was answered, checked and scored, read by the peers:
qpdf's check is clean; the answer, the ticked boxes and the score text are the fields' values in
qpdf's JSON; mutool's text of the page holds the answer and the score; and the page as mutool
draws it has no red: the marks are the viewer's, not the file's."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from peer_copy import Copy  # noqa: E402

copy = Copy.open(sys.argv[1])
copy.expect(11, "/V", "u:dog")
copy.expect(13, "/V", "/x")
copy.expect(15, "/V", "/z")
copy.expect(16, "/V", "u:2/2  (2/2)")
if copy.value(14).get("/V") not in (None, "/Off"):
    copy.fail("box y is on: %r" % copy.value(14).get("/V"))
page = copy.pixels(1)
r = page.raster
red = sum(1 for i in range(0, page.width * page.height * 3, 3)
          if r[i] > 150 and r[i] > r[i + 1] + 60 and r[i] > r[i + 2] + 60)
if red:
    copy.fail("%d red pixels in the page: a mark was saved" % red)
# mutool's text keeps one of the score's two spaces.
text = copy.text(1)
for wanted in ("dog", r"2/2 +\(2/2\)"):
    if not re.search(wanted, text):
        copy.fail("mutool's text of the page lacks %r:\n%s" % (wanted, text))
copy.finish()
