#!/bin/sh
# The XFDF files that kv_writer_tests wrote through the system parser under Wine: well-formed
# (xmllint) and read by Python's xml.etree with the attributes the records hold. 77: skipped
# where xmllint or Python is missing.
dir=$1
command -v xmllint >/dev/null && [ -x /usr/bin/python3 ] || exit 77
xmllint --noout "$dir/xfdf-empty-output.xfdf" "$dir/xfdf-nine-output.xfdf" || exit 1
exec /usr/bin/python3 - "$dir" <<'PY'
import sys, xml.etree.ElementTree as ET
d = sys.argv[1]
ns = '{http://ns.adobe.com/xfdf/}'
space = '{http://www.w3.org/XML/1998/namespace}space'
for name in ('xfdf-empty-output.xfdf', 'xfdf-nine-output.xfdf'):
    root = ET.parse(d + '/' + name).getroot()
    assert root.tag == ns + 'xfdf', root.tag
    assert root.get(space) == 'preserve'
    assert root.find(ns + 'f').attrib == {'href': ''}
    assert root.find(ns + 'ids').attrib == {'original': '', 'modified': ''}
root = ET.parse(d + '/xfdf-nine-output.xfdf').getroot()
annots = list(root.find(ns + 'annots'))
tags = [a.tag[len(ns):] for a in annots]
assert tags == ['highlight', 'text', 'text', 'line', 'underline', 'square', 'circle', 'ink', 'strikeout',
                'freetext'], tags
high = annots[0]
assert len(high.get('coords').split(',')) == 16 and high.get('flags') == 'print,readonly'
assert high.get('opacity') == '0.500' and high.get('width') == '1.500'
assert high.get('rect') == '10.000000,20.500000,110.000000,80.250000'
assert annots[1].find(ns + 'popup').get('open') == 'yes' and annots[2].find(ns + 'popup') is None
assert annots[1].find(ns + 'contents').text == '\uAD6D\uC5B4 \uC218\uC5C5 \uBA54\uBAA8'
assert annots[1].get('title') == '\uAE40\uC120\uC0DD'
assert (annots[3].get('start'), annots[3].get('end')) == ('10.000000,20.500000', '110.000000,80.250000')
assert (annots[5].get('color'), annots[5].get('interior-color')) == ('#FF0000', '#80FF00')
gestures = [g.text for g in annots[7].find(ns + 'inklist')]
assert gestures == ['10.000000,20.000000;30.000000,40.000000;50.000000,60.000000',
                    '70.000000,80.000000;90.000000,100.000000'], gestures
free = annots[9]
assert free.find(ns + 'defaultstyle').text.startswith('font: Helvetica 12pt')
assert free.find(ns + 'defaultappearance').text == '1 0 0 rg /Helv 12 Tf'
field = root.find(ns + 'fields').find(ns + 'field')
assert field.get('name') == 'name'
kids = [(f.get('name'), f.find(ns + 'value').text or '') for f in field.findall(ns + 'field')]
assert kids == [('first', '\uAE40\uC120\uC0DD'), ('last', '')], kids
print('ok')
PY
