// Rows of parameterised test tables carry a name; GoogleTest prints a row by
// it instead of dumping its bytes. A test file brings this into the
// namespace of its rows with `using ::PrintTo;`.
#pragma once

#include <ostream>

template <typename Row>
  requires requires(const Row& row) { row.name; }
void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}
