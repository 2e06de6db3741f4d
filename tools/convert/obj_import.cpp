#include "tools/convert/obj_import.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/object_file_columns.h"

namespace {

struct Vertex {
  double x, y, z;
  std::size_t line;  // where it was defined, for the refusal of --keep
};

struct Edge {
  std::size_t from, to;  // vertex indexes from 0
  bool ofFace;
};

struct ObjContent {
  std::vector<Vertex> vertices;
  std::vector<Edge> edges;  // in the order of the text
  ObjectHeader header{};
  bool anyFace = false;
};

// Why a statement is malformed; the caller adds the name and the line.
struct Fault {
  std::string what;
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view nextToken(std::string_view* rest) {
  std::size_t start = 0;
  while (start < rest->size() && isBlank((*rest)[start])) ++start;
  std::size_t end = start;
  while (end < rest->size() && !isBlank((*rest)[end])) ++end;
  std::string_view token = rest->substr(start, end - start);
  rest->remove_prefix(end);
  return token;
}

std::string quoted(std::string_view token) { return "\"" + std::string(token.substr(0, 40)) + "\""; }

// number := ('+' | '-')? decimal digits with an optional fraction and
// exponent; nothing may follow it, and it must be finite.
bool parseNumber(std::string_view token, double* value, Fault* fault) {
  const char* first = token.data();
  const char* last = first + token.size();
  // from_chars takes no '+', and must not see a second sign after one.
  if (first != last && *first == '+' && last - first > 1 && first[1] != '-') ++first;
  const auto [end, error] = std::from_chars(first, last, *value);
  if (error != std::errc() || end != last || !std::isfinite(*value)) {
    fault->what = quoted(token) + " is not a number";
    return false;
  }
  return true;
}

// v x y z [w]: the weight w belongs to rational curves and does not move
// the point.
bool parseVertex(std::string_view rest, std::size_t lineNumber, ObjContent* content, Fault* fault) {
  double values[4];
  int count = 0;
  for (std::string_view token = nextToken(&rest); !token.empty(); token = nextToken(&rest)) {
    if (count == 4) {
      fault->what = "v has more than 4 numbers";
      return false;
    }
    if (!parseNumber(token, &values[count++], fault)) return false;
  }
  if (count < 3) {
    fault->what = "v needs 3 numbers (or 4 with a weight), not " + std::to_string(count);
    return false;
  }
  content->vertices.push_back({values[0], values[1], values[2], lineNumber});
  return true;
}

// index := ('-')? digits, then optionally '/' and texture and normal
// indexes, which are not looked at. A negative index counts back from the
// last vertex defined so far.
bool parseIndex(std::string_view token, std::size_t defined, std::size_t* index, Fault* fault) {
  const std::string_view number = token.substr(0, token.find('/'));
  long long value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (number.empty() || end != number.data() + number.size() ||
      (error != std::errc() && error != std::errc::result_out_of_range)) {
    fault->what = quoted(token) + " is not a vertex index";
    return false;
  }
  const bool inRange = error == std::errc() && value != 0 &&
                       (value > 0 ? static_cast<unsigned long long>(value) <= defined
                                  : static_cast<unsigned long long>(-(value + 1)) < defined);
  if (!inRange) {
    fault->what = "vertex " + std::string(number) + " is not defined (" + std::to_string(defined) +
                  " defined so far)";
    return false;
  }
  *index = value > 0 ? static_cast<std::size_t>(value - 1) : defined - static_cast<std::size_t>(-value);
  return true;
}

// l v1 v2 ...: a polyline. f v1 v2 v3 ...: a polygon, closed by the edge
// from its last vertex back to its first.
bool parseElement(std::string_view rest, bool face, ObjContent* content, Fault* fault) {
  const std::size_t defined = content->vertices.size();
  std::size_t first = 0, previous = 0;
  std::size_t count = 0;
  for (std::string_view token = nextToken(&rest); !token.empty(); token = nextToken(&rest)) {
    std::size_t index;
    if (!parseIndex(token, defined, &index, fault)) return false;
    if (count == 0)
      first = index;
    else
      content->edges.push_back({previous, index, face});
    previous = index;
    ++count;
  }
  const std::size_t needed = face ? 3 : 2;
  if (count < needed) {
    fault->what = std::string(face ? "f" : "l") + " needs at least " + std::to_string(needed) + " vertices, not " +
                  std::to_string(count);
    return false;
  }
  if (face) {
    content->edges.push_back({previous, first, true});
    content->anyFace = true;
  }
  return true;
}

// # lnz-header HEADER: the 34 characters of an object file's header line.
bool parseComment(std::string_view rest, ObjContent* content, Fault* fault) {
  if (nextToken(&rest) != "lnz-header") return true;
  while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
  while (!rest.empty() && isBlank(rest.back())) rest.remove_suffix(1);
  if (rest.size() != static_cast<std::size_t>(objfile::kHeaderTextLength)) {
    fault->what = "lnz-header needs the " + std::to_string(objfile::kHeaderTextLength) +
                  " characters of a header line, not " + std::to_string(rest.size());
    return false;
  }
  objfile::parseHeader(rest.data(), &content->header);
  // A negative or overlong number reads as a value that no header line can
  // hold; the object could never be written as the file it came from.
  if (!objfile::headerFitsColumns(content->header)) {
    fault->what = "lnz-header holds a setting that does not fit its columns";
    return false;
  }
  return true;
}

bool parseStatement(std::string_view text, std::size_t lineNumber, ObjContent* content, Fault* fault) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  if (!text.empty() && text.front() == '#') return parseComment(text.substr(1), content, fault);
  // A comment may also end a statement.
  text = text.substr(0, text.find('#'));
  std::string_view rest = text;
  const std::string_view keyword = nextToken(&rest);
  if (keyword == "v") return parseVertex(rest, lineNumber, content, fault);
  if (keyword == "l") return parseElement(rest, false, content, fault);
  if (keyword == "f") return parseElement(rest, true, content, fault);
  return true;
}

// Points with the same coordinates are one point, whatever their indexes:
// modellers repeat a corner once per face for its normals.
struct PointKey {
  double x, y, z;
  bool operator==(const PointKey&) const = default;
};
struct PointHash {
  std::size_t operator()(const PointKey& p) const {
    const std::hash<double> h;
    return h(p.x) ^ (h(p.y) * 0x9E3779B97F4A7C15ull) ^ (h(p.z) * 0xC2B2AE3D27D4EB4Full);
  }
};
struct EdgeHash {
  std::size_t operator()(const std::pair<std::size_t, std::size_t>& e) const {
    return std::hash<std::size_t>()(e.first) ^ (std::hash<std::size_t>()(e.second) * 0x9E3779B97F4A7C15ull);
  }
};

// Drops face edges already seen, in either direction, and face edges that
// start and end at the same point; lines of `l` elements all stay.
void dropRepeatedFaceEdges(const std::vector<Vertex>& vertices, std::vector<Edge>* edges) {
  std::unordered_map<PointKey, std::size_t, PointHash> firstAt;
  std::vector<std::size_t> canonical(vertices.size(), SIZE_MAX);
  auto canonicalOf = [&](std::size_t index) {
    if (canonical[index] == SIZE_MAX) {
      const Vertex& v = vertices[index];
      // Adding 0.0 turns -0.0 into 0.0, the same point.
      canonical[index] = firstAt.try_emplace(PointKey{v.x + 0.0, v.y + 0.0, v.z + 0.0}, index).first->second;
    }
    return canonical[index];
  };
  std::unordered_set<std::pair<std::size_t, std::size_t>, EdgeHash> seen;
  std::erase_if(*edges, [&](const Edge& e) {
    if (!e.ofFace) return false;
    const std::size_t a = canonicalOf(e.from), b = canonicalOf(e.to);
    return a == b || !seen.insert({std::min(a, b), std::max(a, b)}).second;
  });
}

bool isFileCoordinate(double value) { return value >= -999 && value <= 1000 && value == std::trunc(value); }

// The mapping of Fit: the centre of the points' box goes to the centre of
// -999..1000 and the largest extent becomes 1999. Halves and extents are
// formed from halved values, so no step can overflow, whatever the numbers.
struct Scale {
  double centre[3];
  double halfExtent;
};

Scale scaleOf(const std::vector<Vertex>& vertices, const std::vector<Edge>& edges) {
  double low[3] = {INFINITY, INFINITY, INFINITY}, high[3] = {-INFINITY, -INFINITY, -INFINITY};
  for (const Edge& e : edges)
    for (std::size_t index : {e.from, e.to}) {
      const double p[3] = {vertices[index].x, vertices[index].y, vertices[index].z};
      for (int axis = 0; axis < 3; ++axis) {
        low[axis] = std::min(low[axis], p[axis]);
        high[axis] = std::max(high[axis], p[axis]);
      }
    }
  Scale scale{{0, 0, 0}, 0};
  for (int axis = 0; axis < 3; ++axis) {
    scale.centre[axis] = low[axis] / 2 + high[axis] / 2;
    scale.halfExtent = std::max(scale.halfExtent, high[axis] / 2 - low[axis] / 2);
  }
  return scale;
}

// Rounded to nearest with ties to even (the default rounding mode), so a
// flat axis, which lands on the range's centre 0.5, becomes 0.
std::int32_t scaled(double value, const Scale& scale, int axis) {
  if (scale.halfExtent == 0) return 0;
  const double offset = (value / 2 - scale.centre[axis] / 2) / scale.halfExtent;  // -0.5..0.5
  return static_cast<std::int32_t>(std::nearbyint(offset * 1999 + 0.5));
}

}  // namespace

bool importObj(std::string_view text, const std::string& name, ObjScaling scaling, WireObject* object,
               std::string* error) {
  freeLines(object);
  ObjContent content;
  // Without an lnz-header comment the header is that of a new object's
  // file (all zeros) as a read adjusts it, so that it survives the next
  // round trip unchanged.
  objfile::parseHeader("00_0000_0000_0000_00_00_00_00_0_N_", &content.header);
  Fault fault;
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t end = std::min(text.find('\n'), text.size());
    if (!parseStatement(text.substr(0, end), lineNumber, &content, &fault)) {
      *error = name + ":" + std::to_string(lineNumber) + ": " + fault.what;
      return false;
    }
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  if (content.anyFace) dropRepeatedFaceEdges(content.vertices, &content.edges);

  // Coordinates stay as they are only when every point in use is already
  // a file coordinate.
  const double* offending = nullptr;
  std::size_t offendingLine = 0;
  for (const Edge& e : content.edges) {
    for (std::size_t index : {e.from, e.to}) {
      const Vertex& v = content.vertices[index];
      for (const double* c : {&v.x, &v.y, &v.z})
        if (!offending && !isFileCoordinate(*c)) {
          offending = c;
          offendingLine = v.line;
        }
    }
    if (offending) break;
  }
  if (offending && scaling == ObjScaling::Keep) {
    // The shortest text that reads back as the same number.
    char number[32];
    const auto written = std::to_chars(number, number + sizeof number, *offending);
    *error = name + ":" + std::to_string(offendingLine) + ": " + std::string(number, written.ptr) +
             " is not a whole number within -999..1000, and --keep forbids scaling";
    return false;
  }
  const bool asTheyAre = !offending && scaling != ObjScaling::Fit;

  object->header = content.header;
  const Scale scale = asTheyAre ? Scale{} : scaleOf(content.vertices, content.edges);
  auto coordinate = [&](double value, int axis) {
    return asTheyAre ? static_cast<std::int32_t>(value) : scaled(value, scale, axis);
  };
  for (const Edge& e : content.edges) {
    const Vertex& a = content.vertices[e.from];
    const Vertex& b = content.vertices[e.to];
    const LineRecord line{coordinate(a.x, 0), coordinate(a.y, 1), coordinate(a.z, 2),
                          coordinate(b.x, 0), coordinate(b.y, 1), coordinate(b.z, 2)};
    appendLine(object, &line);
  }
  object->lineCount = static_cast<std::int32_t>(content.edges.size());
  computeBounds(object);
  return true;
}
