"""The copy the widget layer's test saved after its clicks, its Tab and Space and the picture
chosen for a push button, read by the peers: qpdf's check is clean, qpdf's JSON holds the check
boxes' V and AS and the radio group's V with its other widget off, and mutool draws the marks
and the picture. With "no-picture" after the copy (Kaviro.exe's session, which chooses none) the
push button is not looked at."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from peer_copy import Copy  # noqa: E402

copy = Copy.open(sys.argv[1])
picture = (sys.argv[2] if len(sys.argv) > 2 else "picture") == "picture"
# The fixture's objects: check boxes 12 ("agree") and 13 ("must"), the radio group 30 ("pick")
# with its widgets 14 (/A) and 15 (/B), the push button 16.
copy.expect(12, "/V", "/Yes")
copy.expect(12, "/AS", "/Yes")
copy.expect(13, "/V", "/Yes")
copy.expect(13, "/AS", "/Yes")
copy.expect(30, "/V", "/B")
copy.expect(14, "/AS", "/Off")
copy.expect(15, "/AS", "/B")
mk = copy.value(16).get("/MK", {})
if picture and (isinstance(mk, str) or "/I" not in mk):
    copy.fail("push button 16 has no /MK /I: %r" % (mk,))
# The page at 72 dpi (300 x 300): the marks are blue squares, the radio's red, the picture red
# and blue inside the push button [120 130 200 160].
page = copy.pixels(1)


def anywhere(x0, y0, x1, y1, colour):
    near = lambda a, b: all(abs(p - q) <= 60 for p, q in zip(a, b))  # noqa: E731
    return any(near(page.at(x, page.height - y), colour) for x in range(x0, x1) for y in range(y0, y1))


if not anywhere(22, 192, 38, 208, (0, 0, 255)):
    copy.fail("no mark in check box 12")
if not anywhere(62, 192, 78, 208, (0, 0, 255)):
    copy.fail("no mark in check box 13")
if not anywhere(62, 142, 78, 158, (255, 0, 0)):
    copy.fail("no dot in radio button 15")
if anywhere(22, 142, 38, 158, (255, 0, 0)):
    copy.fail("radio button 14 still on")
if picture and not anywhere(122, 132, 198, 158, (0xe0, 0x30, 0x1e)):
    copy.fail("no red of the picture in the push button")
if picture and not anywhere(122, 132, 198, 158, (0x1e, 0x40, 0xe0)):
    copy.fail("no blue of the picture in the push button")
copy.finish()
