#pragma once
// The portable arbitrary map (PAM) files that the image checks exchange with the peer
// renderer: 8-bit RGB, the top row first.
#include <string>
#include <vector>

// Writes rgb (width * height * 3 bytes) as a PAM of depth 3; false when it cannot.
bool writeRgbPam(const std::string& path, int width, int height, const std::vector<unsigned char>& rgb);
// Reads an 8-bit PAM of depth 3 or 4 (alpha dropped) into RGB; false when it cannot.
bool readRgbPam(const std::string& path, int* width, int* height, std::vector<unsigned char>* rgb);
