#pragma once

class PdfArray;
class PdfDict;
class PdfObject;

// Reads the entry key of a colour-space dictionary when it is an array of exactly count
// numbers; false (and values untouched) otherwise, so that the defaults stay.
bool readColorSpaceNumbers(PdfDict* dict, const char* key, int count, double* values);

// The dictionary of a colour-space array [/Name dict] into dict; false (dict released) after
// reporting badMessage when the array has none.
bool getColorSpaceDict(PdfArray* array, PdfObject* dict, const char* badMessage);

// The calibration points of a CIE-based space: "WhitePoint" and "BlackPoint", each taken only
// when it is an array of exactly three numbers.
struct GfxCIEPoints {
  double white[3] = {1, 1, 1};
  double black[3] = {0, 0, 0};
  void read(PdfDict* dict);
};
