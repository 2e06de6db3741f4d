#include "tools/convert/obj_import.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <tuple>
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
  bool headerComment = false;        // an lnz-header comment was read
  bool full = false;                 // the line limit is reached: the rest is not read
  std::vector<std::size_t> element;  // the indexes of the element being read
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

// v x y z [w | r g b]: the weight w belongs to rational curves, and the
// colour r g b is what scanners and mesh editors add; neither moves the
// point.
bool parseVertex(std::string_view rest, std::size_t lineNumber, ObjContent* content, Fault* fault) {
  double values[6];
  std::size_t count = 0;
  for (std::string_view token = nextToken(&rest); !token.empty(); token = nextToken(&rest)) {
    if (count < 6 && !parseNumber(token, &values[count], fault)) return false;
    ++count;
  }
  if (count != 3 && count != 4 && count != 6) {
    fault->what = "v needs 3 numbers (4 with a weight, 6 with a colour), not " + std::to_string(count);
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
    fault->what = "vertex " + std::string(number) + " is not defined (" + std::to_string(defined) + " defined so far)";
    return false;
  }
  *index = value > 0 ? static_cast<std::size_t>(value - 1) : defined - static_cast<std::size_t>(-value);
  return true;
}

bool samePoint(const Vertex& a, const Vertex& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// l v1 v2 ...: a polyline. f v1 v2 v3 ...: a polygon, closed by the edge
// from its last vertex back to its first. Either needs two distinct points
// to give a line; with fewer it is skipped, and the caller warns. Only in
// our own export (the text with an lnz-header comment) is an `l` of two
// points in one place a line, of length zero, as the object holds it.
bool parseElement(std::string_view rest, bool face, std::size_t lineLimit, ObjContent* content, bool* skipped,
                  Fault* fault) {
  std::vector<std::size_t>& points = content->element;
  points.clear();
  for (std::string_view token = nextToken(&rest); !token.empty(); token = nextToken(&rest)) {
    std::size_t index;
    if (!parseIndex(token, content->vertices.size(), &index, fault)) return false;
    points.push_back(index);
  }
  const std::vector<Vertex>& vertices = content->vertices;
  const bool onePlace = std::all_of(points.begin(), points.end(),
                                    [&](std::size_t index) { return samePoint(vertices[index], vertices[points[0]]); });
  *skipped = onePlace && !(!face && content->headerComment && points.size() >= 2);
  if (*skipped) return true;
  if (face) {
    points.push_back(points.front());
    content->anyFace = true;
  }
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (content->edges.size() == lineLimit) {
      content->full = true;
      break;
    }
    content->edges.push_back({points[i - 1], points[i], face});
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
  content->headerComment = true;
  // A negative or overlong number reads as a value that no header line can
  // hold; the object could never be written as the file it came from.
  if (!objfile::headerFitsColumns(content->header)) {
    fault->what = "lnz-header holds a setting that does not fit its columns";
    return false;
  }
  return true;
}

// A statement that is no fault but is skipped; the caller warns.
struct Skip {
  std::string what;
};

bool parseStatement(std::string_view text, std::size_t lineNumber, std::size_t lineLimit, ObjContent* content,
                    Skip* skip, Fault* fault) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  if (!text.empty() && text.front() == '#') return parseComment(text.substr(1), content, fault);
  // A comment may also end a statement.
  text = text.substr(0, text.find('#'));
  std::string_view rest = text;
  const std::string_view keyword = nextToken(&rest);
  if (keyword == "v") return parseVertex(rest, lineNumber, content, fault);
  if (keyword == "l" || keyword == "f") {
    bool skipped = false;
    if (!parseElement(rest, keyword == "f", lineLimit, content, &skipped, fault)) return false;
    if (skipped) skip->what = std::string(keyword) + " has fewer than two distinct points; skipped";
  }
  return true;
}

// Face edges already seen, in either direction, and face edges that start
// and end at the same point are dropped; lines of `l` elements all stay.
// Points with the same coordinates are one point, whatever their indexes:
// modellers repeat a corner once per face for its normals. Equal points
// and edges are found by sorting, never by hashing: the text chooses the
// numbers, and could choose them all to land on one hash value.
void dropRepeatedFaceEdges(const std::vector<Vertex>& vertices, std::vector<Edge>* edges) {
  // Each point in use numbered by the first of the points equal to it in
  // coordinate order (the == of doubles, for which -0.0 is 0.0).
  std::vector<std::size_t> used;
  for (const Edge& e : *edges)
    if (e.ofFace) used.insert(used.end(), {e.from, e.to});
  std::sort(used.begin(), used.end());
  used.erase(std::unique(used.begin(), used.end()), used.end());
  auto byPosition = [&](std::size_t a, std::size_t b) {
    const Vertex &p = vertices[a], &q = vertices[b];
    return std::tie(p.x, p.y, p.z) < std::tie(q.x, q.y, q.z);
  };
  std::sort(used.begin(), used.end(), byPosition);
  std::vector<std::size_t> canonical(vertices.size());
  for (std::size_t i = 0; i < used.size(); ++i)
    canonical[used[i]] =
        i > 0 && samePoint(vertices[used[i]], vertices[used[i - 1]]) ? canonical[used[i - 1]] : used[i];

  // Each face edge as its two points, lower first, and its place in the
  // text; among equal ones only the first in the text stays.
  struct Key {
    std::size_t low, high, at;
    auto operator<=>(const Key&) const = default;
  };
  std::vector<Key> keys;
  std::vector<bool> dropped(edges->size());
  for (std::size_t at = 0; at < edges->size(); ++at) {
    const Edge& e = (*edges)[at];
    if (!e.ofFace) continue;
    const std::size_t a = canonical[e.from], b = canonical[e.to];
    if (a == b)
      dropped[at] = true;
    else
      keys.push_back({std::min(a, b), std::max(a, b), at});
  }
  std::sort(keys.begin(), keys.end());
  for (std::size_t i = 1; i < keys.size(); ++i)
    if (keys[i].low == keys[i - 1].low && keys[i].high == keys[i - 1].high) dropped[keys[i].at] = true;
  std::size_t kept = 0;
  for (std::size_t at = 0; at < edges->size(); ++at)
    if (!dropped[at]) (*edges)[kept++] = (*edges)[at];
  edges->resize(kept);
}

bool isFileCoordinate(double value) { return value >= -999 && value <= 1000 && value == std::trunc(value); }

// The mapping of Fit: the centre of the points' box goes to the centre of
// -999..1000 and the largest extent becomes 1999. The coordinates are
// first multiplied by the power of two that brings the largest magnitude
// into 1..2, which is exact: extents of numbers near the largest double
// cannot overflow, and those of subnormal numbers keep all their bits.
struct Scale {
  int exponent;  // the coordinates are taken times 2^-exponent
  double centre[3];
  double extent;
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
  double largest = 0;
  for (int axis = 0; axis < 3; ++axis) largest = std::max({largest, std::fabs(low[axis]), std::fabs(high[axis])});
  Scale scale{largest > 0 ? std::ilogb(largest) : 0, {0, 0, 0}, 0};
  for (int axis = 0; axis < 3; ++axis) {
    const double lowest = std::ldexp(low[axis], -scale.exponent), highest = std::ldexp(high[axis], -scale.exponent);
    scale.centre[axis] = (lowest + highest) / 2;
    scale.extent = std::max(scale.extent, highest - lowest);
  }
  return scale;
}

// Rounded to nearest with ties to even (the default rounding mode), so a
// flat axis, which lands on the range's centre 0.5, becomes 0.
std::int32_t scaled(double value, const Scale& scale, int axis) {
  if (scale.extent == 0) return 0;
  const double offset = (std::ldexp(value, -scale.exponent) - scale.centre[axis]) / scale.extent;  // -0.5..0.5
  return static_cast<std::int32_t>(std::nearbyint(offset * 1999 + 0.5));
}

}  // namespace

bool importObj(std::string_view text, const std::string& name, const ObjImport& how, WireObject* object,
               std::string* error) {
  freeLines(object);
  ObjContent content;
  // Without an lnz-header comment the header is that of a new object's
  // file (all zeros) as a read adjusts it, so that it survives the next
  // round trip unchanged.
  objfile::parseHeader("00_0000_0000_0000_00_00_00_00_0_N_", &content.header);
  Fault fault;
  std::size_t lineNumber = 0;
  while (!text.empty() && !content.full) {
    ++lineNumber;
    const std::size_t end = std::min(text.find('\n'), text.size());
    Skip skip;
    if (!parseStatement(text.substr(0, end), lineNumber, how.lineLimit, &content, &skip, &fault)) {
      *error = name + ":" + std::to_string(lineNumber) + ": " + fault.what;
      return false;
    }
    if (!skip.what.empty()) how.warn(name + ":" + std::to_string(lineNumber) + ": warning: " + skip.what);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  if (content.anyFace) dropRepeatedFaceEdges(content.vertices, &content.edges);
  if (content.edges.empty()) how.warn(name + ": warning: no lines or faces; the object is empty");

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
  if (offending && how.scaling == ObjScaling::Keep) {
    // The shortest text that reads back as the same number.
    char number[32];
    const auto written = std::to_chars(number, number + sizeof number, *offending);
    *error = name + ":" + std::to_string(offendingLine) + ": " + std::string(number, written.ptr) +
             " is not a whole number within -999..1000, and --keep forbids scaling";
    return false;
  }
  // Only our own export, which marks itself with the header comment, or
  // the user's --keep says that the numbers are the object file's already;
  // any other OBJ is in the units of its modeller, often -1..1.
  const bool asTheyAre = !offending && (how.scaling == ObjScaling::Keep ||
                                        (how.scaling == ObjScaling::Automatic && content.headerComment));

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
