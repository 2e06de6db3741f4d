// A cube of edge 1000 about the origin (twelve lines) for the saver's
// program tests, with the header line `header` (36 bytes without CR LF).
#pragma once

#include <string>

void writeCube(const std::string& path, const std::string& header);
