#pragma once

class CrossRefTable;
class GfxShading;
class GfxShadingFunctions;
class PdfDict;

// Domain, Function, common entries and Extend of axial and radial shadings; false after an
// error report.
bool readDomainFunctionsExtend(PdfDict* dict, CrossRefTable* xref, GfxShading* shading,
                               GfxShadingFunctions* functions, double* t0, double* t1, int* extend0,
                               int* extend1);
