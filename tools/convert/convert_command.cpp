#include "tools/convert/convert_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/object_file.h"
#include "model/object_file_columns.h"
#include "model/reference_axes.h"
#include "model/safe_write.h"
#include "tools/convert/obj_export.h"
#include "tools/convert/obj_import.h"
#include "tools/convert/png_export.h"
#include "tools/convert/svg_export.h"

namespace {

constexpr const char* kUsage =
    "usage: praxolin-convert [OPTION]... IN OUT\n"
    "       praxolin-convert --thumbnail SIZE IN OUT.png\n"
    "Converts a wireframe object between .lnz and Wavefront .obj, or draws it as .svg or .png.\n"
    "Formats follow the names' extensions; - is standard input or output and needs --from or --to.\n"
    "\n"
    "  --angles X,Y,Z     turn the picture by these whole degrees (default 0,0,0)\n"
    "  --size WxH         the picture's size in pixels (default 434x286)\n"
    "  --no-axes          draw without the reference axes\n"
    "  --fit              scale an OBJ object to fill -999..1000 (the default, unless the OBJ\n"
    "                     is one that praxolin-convert wrote)\n"
    "  --keep             keep an OBJ object's coordinates; refuse it unless they are whole\n"
    "                     numbers within -999..1000\n"
    "  --from lnz|obj     the format of IN\n"
    "  --to lnz|obj|svg|png  the format of OUT\n"
    "  --thumbnail SIZE   a square picture of at most the first 1,000,000 lines, slightly turned\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n"
    "  --                 end of options: the names that follow may start with -\n";

// A thumbnail is drawn from at most this many lines, so that a file of any
// size (a file manager makes thumbnails of every download) is drawn in
// bounded time and memory; and it reads at most the bytes of as many lines
// of an object file.
constexpr std::size_t kThumbnailLines = 1000000;
constexpr std::size_t kThumbnailBytes = OBJECT_HEADER_SIZE + kThumbnailLines * OBJECT_RECORD_SIZE;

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
    if (optionsEnded || arg == "-" || !arg.starts_with('-')) {
      positional.emplace_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (arg == "--version") {
      std::puts("praxolin-convert (PRAXOLIN) " PRAXOLIN_VERSION);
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

// The input's bytes, at most `limit` of them. Only a regular file (or
// standard input) is read: opening without blocking keeps a FIFO from
// hanging the program, and a device such as /dev/zero would never end.
// *cut tells whether bytes were left unread.
std::string readInput(const std::string& file, std::size_t limit, bool* cut) {
  const int fd = file == "-" ? 0 : ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) fail(file + ": cannot open: " + std::strerror(errno));
  struct stat info {};
  if (fd != 0) {
    if (::fstat(fd, &info) != 0) fail(file + ": cannot read: " + std::strerror(errno));
    if (S_ISDIR(info.st_mode)) fail(file + ": is a folder, not an object");
    if (!S_ISREG(info.st_mode)) fail(file + ": is not a regular file");
  }
  std::string bytes;
  if (fd != 0) bytes.reserve(std::min(static_cast<std::size_t>(info.st_size), limit));
  char block[1 << 16];
  *cut = false;
  for (;;) {
    const std::size_t room = std::min(sizeof block, limit - bytes.size());
    if (room == 0) {
      *cut = true;
      break;
    }
    const ssize_t got = ::read(fd, block, room);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail(displayName(file) + ": cannot read: " + std::strerror(errno));
    if (got == 0) break;
    bytes.append(block, static_cast<std::size_t>(got));
  }
  if (fd != 0) ::close(fd);
  return bytes;
}

void readObject(const Options& options, WireObject* object) {
  bool cut = false;
  std::string bytes = readInput(options.input, options.thumbnail ? kThumbnailBytes : SIZE_MAX, &cut);
  const std::string name = displayName(options.input);
  if (*options.from == Format::Obj) {
    // A text cut short ends with its last whole line.
    if (cut) bytes.resize(bytes.rfind('\n') + 1);
    ObjImport how;
    how.scaling = options.scaling;
    if (options.thumbnail) how.lineLimit = kThumbnailLines;
    how.warn = [](const std::string& warning) { std::fprintf(stderr, "%s\n", warning.c_str()); };
    std::string error;
    if (!importObj(bytes, name, how, object, &error)) fail(error);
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

// The reference axes from where the editor reads them.
void readAxes(WireObject* axes) {
  const std::string file = referenceAxesFile();
  const ObjectFileStatus status = readObjectFile(file.c_str(), axes, false, true);
  if (status == OBJ_OK) return;
  if (status == OBJ_SHORT_HEADER)
    fail(file + ":1: shorter than the " + std::to_string(OBJECT_HEADER_SIZE) + "-byte header line");
  fail("praxolin.dat: not in the current folder nor at " + installedAxesFile() +
       " (--no-axes draws without the reference axes)");
}

// A writer that runs out of memory fails as a write does, so that the safe
// save removes its temporary file and the error names the output.
bool writeWithin(const std::function<bool()>& write) {
  try {
    return write();
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return false;
  }
}

std::function<bool(int)> writerOf(const Options& options, const WireObject* object) {
  const Format to = *options.to;
  if (to == Format::Lnz)
    return [object](int fd) { return writeWithin([&] { return writeObjectData(fd, object) == OBJ_OK; }); };
  if (to == Format::Obj) return [object](int fd) { return writeWithin([&] { return exportObj(fd, object); }); };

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
  std::string input;
  try {
    const Options options = parseArguments(argc, argv);
    input = displayName(options.input);
    readObject(options, &object);
    writeOutput(options, &object);
  } catch (const Failed&) {
    freeLines(&object);
    return 1;
  } catch (const std::bad_alloc&) {
    freeLines(&object);
    std::fprintf(stderr, "%s: too large to convert in the memory available\n", input.c_str());
    return 1;
  }
  freeLines(&object);
  return 0;
}
