#pragma once
#include "engine/content/device/PageRenderParams.h"
#include "engine/core/base/RenderCancel.h"

class OutputDev;
class PdfDocument;
class PdfPage;

// Draws page pageNum (from 1) of doc into device: the device is asked to accept the page,
// the contents run (directly, or through the page's operator list as params.opListMode says)
// and the annotations params.annotMode asks for are drawn over them. An unknown page, or a
// cancel object whose abort was requested already, draws nothing; one that aborts on the way
// still ends the device's page. cancel may be null.
void renderPage(PdfDocument* doc, int pageNum, OutputDev* device, const PageRenderParams& params,
                RenderCancel* cancel);

// One annotation of page (by object number, any generation) for the viewer's annotation
// layers, alone (a slice of it when params has one). Only the resolution, the slice and
// ignoreNoZoom of params count. An unknown number draws nothing.
void renderAnnot(PdfPage* page, int objNum, OutputDev* device, const PageRenderParams& params,
                 RenderCancel* cancel);
// What lies under one annotation: the page's recorded contents and every other annotation.
void renderAnnotBackground(PdfPage* page, int objNum, OutputDev* device, const PageRenderParams& params,
                           RenderCancel* cancel);
