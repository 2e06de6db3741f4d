// OBJ texts made to defeat a reader, for the tests and the benchmark.
#pragma once

#include <cstddef>
#include <string>

// An OBJ text of `points` points, each used by a triangle (points / 3 of
// them, so as many lines), whose coordinates give every point one and the
// same value of std::hash<double> combined as a point key would combine it:
//   hash(x) ^ hash(y) * 0x9E3779B97F4A7C15 ^ hash(z) * 0xC2B2AE3D27D4EB4F
// (the C++ library's hash of a double is invertible, so the z that gives
// any value can be computed). A reader that keys a hash table with that
// hash takes time quadratic in the points. With a C++ library whose hash
// differs, the text is an ordinary one of the same size.
std::string sameHashObj(std::size_t points);
