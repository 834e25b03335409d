"""The copy Kaviro.exe saved after text was typed into its form and options were picked, read by
the peers: qpdf's check is clean; the fields' values as qpdf shows the objects (the Hangul name a
UTF-16BE string, the two lines, the drop-down box's export value, the list's option and its
index); and the page's text as mutool draws it holds the typed texts."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from peer_copy import Copy  # noqa: E402

copy = Copy.open(sys.argv[1])
# The name's V in PDF syntax: FE FF, then 홍 길 동, a space, "3-2" in UTF-16BE.
if "/v <feffd64dae38b3d900200033002d0032>" not in copy.show(10).lower():
    copy.fail("field 10: V is not the typed name in UTF-16BE:\n" + copy.show(10))
copy.expect(10, "/V", "u:\ud64d\uae38\ub3d9 3-2")
copy.expect(11, "/V", "u:first line\nsecond line")
copy.expect(12, "/V", "u:c")
copy.expect(13, "/V", "u:medium")
copy.expect(13, "/I", [1])
text = copy.text(1)
for wanted in ("홍길동 3-2", "first line", "second line"):
    if wanted not in text:
        copy.fail("mutool's text of the page lacks %r:\n%s" % (wanted, text))
copy.finish()
