#pragma once

class PdfDict;

// Reads the entry key of a colour-space dictionary when it is an array of exactly count
// numbers; false (and values untouched) otherwise, so that the defaults stay.
bool readColorSpaceNumbers(PdfDict* dict, const char* key, int count, double* values);
