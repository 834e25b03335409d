#pragma once

class CrossRefTable;

// Makes every per-document cache of parsed graphics objects in a new table (fonts, shadings,
// colour spaces, patterns, extended graphics states, functions, XObjects, recorded operator
// lists) and enters the shared device colour spaces DeviceGray, DeviceRGB, DeviceCMYK and
// Pattern in the colour-space cache. Installed as the table's content-cache maker by the
// document, so that a table has them from its construction on.
void makeGfxTableCaches(CrossRefTable* xref);
