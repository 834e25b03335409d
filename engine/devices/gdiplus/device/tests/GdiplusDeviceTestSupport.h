#pragma once
// Helpers of the GDI+ page device's tests: fixture pages rendered through the device.
#include <string>
#include <vector>

#include "engine/devices/gdiplus/renderer/tests/GdiplusTestSupport.h"

// Renders page 1 of a PDF held in memory into the device (its draw mode and graphics set by
// the caller) at dpi; false when the document does not open.
class GdiplsOutputDev;
bool renderFixturePage(const std::string& pdf, GdiplsOutputDev* device, double dpi, int pageNum = 1);
// A one-page PDF of the given size (points) whose content stream is `content`, with extra
// objects (numbered from 5) and resources.
std::string onePagePdf(const std::string& content, const std::string& resources = "",
                       const std::vector<std::string>& extraObjects = {}, double width = 200,
                       double height = 200);
