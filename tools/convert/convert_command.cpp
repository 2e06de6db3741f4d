#include "tools/convert/convert_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/object_file.h"
#include "model/object_file_columns.h"
#include "model/safe_write.h"
#include "tools/convert/obj_export.h"
#include "tools/convert/obj_import.h"
#include "tools/convert/png_export.h"
#include "tools/convert/svg_export.h"

namespace {

constexpr const char* kUsage =
    "usage: praxolin-convert IN OUT [--angles X,Y,Z] [--size WxH] [--no-axes] [--fit|--keep]\n"
    "                        [--from lnz|obj] [--to lnz|obj|svg|png]\n"
    "       praxolin-convert --thumbnail SIZE IN OUT.png\n"
    "Formats follow the names' extensions; - is standard input or output and needs --from or --to.\n";

// A picture larger than this on either side is refused: its image alone
// would take hundreds of megabytes.
constexpr std::int32_t kLargestSide = 8192;

// The slight turn of a thumbnail, so that an object's depth shows.
constexpr std::int32_t kThumbnailDegrees[3] = {20, 30, 0};

enum class Format { Lnz, Obj, Svg, Png };

struct Options {
  std::string input, output;
  std::optional<Format> from, to;
  PictureRequest picture = kDefaultPicture;
  bool pictureOptions = false;  // --angles, --size or --no-axes given
  bool noAxes = false;
  ObjScaling scaling = ObjScaling::Automatic;
  bool thumbnail = false;
};

// A failure already reported on standard error.
struct Failed {};

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  throw Failed{};
}

[[noreturn]] void usageError(const std::string& message) {
  fail("praxolin-convert: " + message + " (see --help)");
}

std::optional<Format> formatNamed(std::string_view name) {
  if (name == "lnz") return Format::Lnz;
  if (name == "obj") return Format::Obj;
  if (name == "svg") return Format::Svg;
  if (name == "png") return Format::Png;
  return std::nullopt;
}

std::optional<Format> formatOfExtension(const std::string& file) {
  const std::size_t dot = file.rfind('.');
  if (dot == std::string::npos || file.find('/', dot) != std::string::npos) return std::nullopt;
  std::string extension = file.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return formatNamed(extension);
}

// Whole numbers separated by `separator`, exactly `count` of them.
bool parseIntegers(std::string_view text, char separator, std::int32_t* values, int count) {
  for (int i = 0; i < count; ++i) {
    const std::size_t end = i + 1 < count ? text.find(separator) : text.size();
    if (end == std::string_view::npos) return false;
    const auto [ptr, error] = std::from_chars(text.data(), text.data() + end, values[i]);
    if (error != std::errc() || ptr != text.data() + end || end == 0) return false;
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return true;
}

void checkSide(std::int32_t side, const char* what) {
  if (side < 1 || side > kLargestSide)
    usageError(std::string(what) + " must be 1 to " + std::to_string(kLargestSide) + " pixels");
}

Options parseArguments(int argc, char** argv) {
  Options options;
  std::vector<std::string> positional;
  bool scalingGiven = false;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&]() -> std::string_view {
      if (i + 1 >= argc) usageError(std::string(arg) + " needs a value");
      return argv[++i];
    };
    if (optionsEnded || arg == "-" || arg.substr(0, 2) != "--") {
      positional.emplace_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (arg == "--angles") {
      std::int32_t degrees[3];
      if (!parseIntegers(value(), ',', degrees, 3)) usageError("--angles needs three whole numbers of degrees: X,Y,Z");
      options.picture.degreesX = degrees[0];
      options.picture.degreesY = degrees[1];
      options.picture.degreesZ = degrees[2];
      options.pictureOptions = true;
    } else if (arg == "--size") {
      std::int32_t size[2];
      if (!parseIntegers(value(), 'x', size, 2)) usageError("--size needs WIDTHxHEIGHT in pixels");
      checkSide(size[0], "the width");
      checkSide(size[1], "the height");
      options.picture.width = size[0];
      options.picture.height = size[1];
      options.pictureOptions = true;
    } else if (arg == "--no-axes") {
      options.noAxes = true;
      options.pictureOptions = true;
    } else if (arg == "--fit" || arg == "--keep") {
      if (scalingGiven) usageError("--fit and --keep exclude each other");
      options.scaling = arg == "--fit" ? ObjScaling::Fit : ObjScaling::Keep;
      scalingGiven = true;
    } else if (arg == "--from" || arg == "--to") {
      const std::string_view name = value();
      const std::optional<Format> format = formatNamed(name);
      if (!format) usageError("unknown format \"" + std::string(name) + "\"");
      (arg == "--from" ? options.from : options.to) = format;
    } else if (arg == "--thumbnail") {
      std::int32_t size;
      if (!parseIntegers(value(), ',', &size, 1)) usageError("--thumbnail needs a size in pixels");
      checkSide(size, "the thumbnail size");
      options.thumbnail = true;
      options.picture = {kThumbnailDegrees[0], kThumbnailDegrees[1], kThumbnailDegrees[2], size, size};
    } else {
      usageError("unknown option " + std::string(arg));
    }
  }
  if (positional.size() != 2) usageError("needs an input and an output file");
  options.input = positional[0];
  options.output = positional[1];

  if (options.thumbnail) {
    if (options.pictureOptions || options.to) usageError("--thumbnail takes no other picture options");
    // A thumbnail is always a PNG, whatever name the file manager gives it,
    // and never shows the axes: it must not depend on the folder it is
    // made in.
    options.to = Format::Png;
    options.noAxes = true;
    if (!options.from) options.from = formatOfExtension(options.input).value_or(Format::Lnz);
  }
  if (!options.from) options.from = formatOfExtension(options.input);
  if (!options.to) options.to = formatOfExtension(options.output);
  if (!options.from || (*options.from != Format::Lnz && *options.from != Format::Obj))
    usageError(options.input == "-" ? "standard input needs --from lnz or --from obj"
                                    : options.input + ": reads only .lnz and .obj files (or give --from)");
  if (!options.to)
    usageError(options.output == "-" ? "standard output needs --to FORMAT"
                                     : options.output + ": writes only .lnz, .obj, .svg and .png files (or give --to)");
  if (scalingGiven && *options.from != Format::Obj) usageError("--fit and --keep apply to .obj input only");
  if (options.pictureOptions && *options.to != Format::Svg && *options.to != Format::Png)
    usageError("--angles, --size and --no-axes apply to .svg and .png output only");
  return options;
}

std::string displayName(const std::string& file) { return file == "-" ? "standard input" : file; }

std::string readInput(const std::string& file) {
  const int fd = file == "-" ? 0 : ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail(file + ": cannot open: " + std::strerror(errno));
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) fail(file + ": is a folder, not an object");
  std::string bytes;
  char block[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail(displayName(file) + ": cannot read: " + std::strerror(errno));
    if (got == 0) break;
    bytes.append(block, static_cast<std::size_t>(got));
  }
  if (fd != 0) ::close(fd);
  return bytes;
}

void readObject(const Options& options, WireObject* object) {
  const std::string bytes = readInput(options.input);
  const std::string name = displayName(options.input);
  if (*options.from == Format::Obj) {
    std::string error;
    if (!importObj(bytes, name, options.scaling, object, &error)) fail(error);
    return;
  }
  // As the editor opens an object: coordinates limited to -999..1000 and
  // left where they are.
  if (readObjectBytes(bytes.data(), bytes.size(), object, false, true) == OBJ_SHORT_HEADER)
    fail(name + ":1: shorter than the " + std::to_string(OBJECT_HEADER_SIZE) + "-byte header line (" +
         std::to_string(bytes.size()) + " bytes)");
  // A negative number in a header field reads as a value that no header
  // line can hold again: refused, as the editor's save would refuse it.
  if (!objfile::headerFitsColumns(object->header))
    fail(name + ":1: the header holds a setting that does not fit its columns");
}

// The reference axes from the current folder, as the editor reads them, or
// else the installed copy.
void readAxes(WireObject* axes) {
  const std::string installed = std::string(PRAXOLIN_DATA_DIR) + "/praxolin.dat";
  for (const std::string& file : {std::string("praxolin.dat"), installed}) {
    const ObjectFileStatus status = readObjectFile(file.c_str(), axes, false, true);
    if (status == OBJ_OK) return;
    if (status == OBJ_SHORT_HEADER)
      fail(file + ":1: shorter than the " + std::to_string(OBJECT_HEADER_SIZE) + "-byte header line");
  }
  fail("praxolin.dat: not in the current folder nor in " + std::string(PRAXOLIN_DATA_DIR) +
       " (--no-axes draws without the reference axes)");
}

std::function<bool(int)> writerOf(const Options& options, const WireObject* object) {
  const Format to = *options.to;
  if (to == Format::Lnz) return [object](int fd) { return writeObjectData(fd, object) == OBJ_OK; };
  if (to == Format::Obj) return [object](int fd) { return exportObj(fd, object); };

  WireObject axes{};
  if (!options.noAxes) readAxes(&axes);
  const WireObject* shownAxes = options.noAxes ? nullptr : &axes;
  std::string bytes;
  if (to == Format::Svg) {
    bytes = svgOfPicture(object, shownAxes, options.picture);
  } else {
    const QByteArray png = pngOfImage(imageOfPicture(object, shownAxes, options.picture));
    if (png.isEmpty()) fail(options.output + ": the PNG picture cannot be encoded");
    bytes.assign(png.constData(), static_cast<std::size_t>(png.size()));
  }
  freeLines(&axes);
  return [bytes = std::move(bytes)](int fd) { return writeAll(fd, bytes.data(), bytes.size()); };
}

void writeOutput(const Options& options, const WireObject* object) {
  const std::function<bool(int)> writer = writerOf(options, object);
  if (options.output == "-") {
    if (!writer(1)) fail(std::string("standard output: cannot write: ") + std::strerror(errno));
    return;
  }
  if (replaceFileSafely(options.output.c_str(), writer) != OBJ_OK)
    fail(options.output + ": cannot write: " + std::strerror(errno));
}

}  // namespace

int runConvert(int argc, char** argv) {
  WireObject object{};
  try {
    const Options options = parseArguments(argc, argv);
    readObject(options, &object);
    writeOutput(options, &object);
  } catch (const Failed&) {
    freeLines(&object);
    return 1;
  }
  freeLines(&object);
  return 0;
}
