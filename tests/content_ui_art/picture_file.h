// picture_file.h — reading the built pictures back for the content tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;  // straight alpha; BMP key-colour pixels get alpha 0
  bool ok = false;
  const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * w + x) * 4]; }
};

std::string dataRoot();                                  // folder that holds data/
Picture readPicture(const std::string& gamePath);        // PNG or 24-bit BMP, by extension
