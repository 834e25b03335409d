#pragma once

class PdfObject;

// The colour of a colour array (1 gray, 3 RGB or 4 CMYK components) as red, green, blue from 0
// to 1; answers the number of components, 0 (r, g, b untouched) for anything else.
int colorArrayToRgb(const PdfObject* colorObj, double* r, double* g, double* b);
