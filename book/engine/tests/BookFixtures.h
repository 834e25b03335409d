#pragma once
// Small documents for the book's engine tests, and what the tests ask of the pages they get.
#include <string>
#include <vector>

class RasterBitmap;

struct FixturePage {
  std::string mediaBox = "0 0 200 200";
  std::string content;      // the page's content stream
  int rotate = 0;           // /Rotate, written when not 0
  std::string annotRect;    // a Square annotation with a blue appearance over this rectangle
  std::string cropBox;      // written when not empty
  std::string resources;    // the entries of /Resources, written when not empty
  std::string moreAnnots;   // direct annotation dictionaries, written into /Annots
  std::string moreEntries;  // further entries of the page dictionary (/UserUnit 2)
};

// A document of the pages, objects in order: catalog, page tree, then each page's object,
// content stream, annotation and its appearance, then the extra objects.
std::string bookPdf(const std::vector<FixturePage>& pages, const std::string& trailerExtra = "",
                    const std::vector<std::string>& extraObjects = {});
// A 200 x 200 point page of four quadrants: red top left, green top right, blue bottom left,
// yellow bottom right.
std::string quadrantContent();
FixturePage quadrantPage();

// The colour of a pixel of an RGB bitmap as 0xRRGGBB.
unsigned pixelAt(const RasterBitmap* bitmap, int x, int y);
// Same size, mode and bytes (rows only, not the alpha plane).
bool sameBitmap(const RasterBitmap* a, const RasterBitmap* b);

// A UTF-8 text as wide text (UTF-16 units where wchar_t has 16 bits).
std::wstring wideText(const std::string& utf8);
