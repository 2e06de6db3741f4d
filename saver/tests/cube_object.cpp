/*
 * Writes a cube as an object file: the caller's header line, then the edges of the face at z -500,
 * of the face at z 500 and the four between.
 */
#include "saver/tests/cube_object.h"

#include <cstdio>
#include <fstream>

void writeCube(const std::string& path, const std::string& header) {
  std::ofstream out(path, std::ios::binary);
  out << header << "\r\n";
  const int c[8][3] = {{-500, -500, -500}, {500, -500, -500}, {500, 500, -500}, {-500, 500, -500},
                       {-500, -500, 500},  {500, -500, 500},  {500, 500, 500},  {-500, 500, 500}};
  const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                            {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (const auto& e : edges) {
    char line[64];
    // The width of 6 includes the sign, so -500 gives -00500.
    std::snprintf(line, sizeof line, "%+06d %+06d %+06d %+06d %+06d %+06d_\r\n", c[e[0]][0], c[e[0]][1], c[e[0]][2],
                  c[e[1]][0], c[e[1]][1], c[e[1]][2]);
    out << line;
  }
}
