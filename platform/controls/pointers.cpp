// Icons loaded from icon templates, by pointer handle.
#include "controls/pointers.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <algorithm>
#include <map>
#include <mutex>

#include "platform/pmwin.h"
#include "services/debug_trace.h"

namespace pmwin {
namespace {

// The mutex guards both the map and the counter. Handles count upwards and erased ones are not put
// back, so a stale handle finds nothing rather than a newer icon.
struct PointerTable {
  std::mutex mutex;
  std::map<HPOINTER, QIcon> icons;
  HPOINTER nextHandle = 0x20000;
};

// Allocated once and never deleted, so the table still exists while other static objects are being
// destroyed at exit.
PointerTable& pointers() {
  static auto* instance = new PointerTable;
  return *instance;
}

// The sixteen standard colours in the order of the template digits.
constexpr QRgb kIconColors[16] = {
    qRgb(0, 0, 0),       qRgb(0, 0, 128),   qRgb(0, 128, 0),   qRgb(0, 128, 128),
    qRgb(128, 0, 0),     qRgb(128, 0, 128), qRgb(128, 128, 0), qRgb(204, 204, 204),
    qRgb(128, 128, 128), qRgb(0, 0, 255),   qRgb(0, 255, 0),   qRgb(0, 255, 255),
    qRgb(255, 0, 0),     qRgb(255, 0, 255), qRgb(255, 255, 0), qRgb(255, 255, 255),
};

// Gives 0 to 15, an index into kIconColors ('b' gives 11), or -1 for any other character, which
// callers must test before indexing.
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool isDrawing(const IconTemplate& icon) { return icon.rows.empty(); }

// Rows that are too short or too few leave the rest of the box transparent, and anything beyond
// the box is ignored.
QImage pixelTable(const IconTemplate& icon) {
  QImage image(icon.width, icon.height, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  for (int y = 0; y < icon.height && y < static_cast<int>(icon.rows.size()); ++y) {
    const std::string& row = icon.rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < icon.width && x < static_cast<int>(row.size()); ++x) {
      const int digit = digitValue(row[static_cast<std::size_t>(x)]);
      if (digit >= 0) image.setPixel(x, y, kIconColors[digit]);
    }
  }
  return image;
}

// The drawing's rounded corners, in units of its box.
double cornerRadius(const IconTemplate& icon) { return std::min(icon.width, icon.height) / 10.0; }

QImage drawing(const IconTemplate& icon, QSize size) {
  // Premultiplied alpha suits QPainter's blending of antialiased edges; the result is converted at
  // the end to the format pixelTable() also returns.
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Coordinates below stay in box units. A box 32 wide drawn at 64 gets a factor of 2, which also
  // turns a line width of 2 into 4 pixels. The box must not be empty, as its sides are divisors.
  painter.scale(static_cast<double>(size.width()) / icon.width, static_cast<double>(size.height()) / icon.height);
  const int background = digitValue(icon.background);
  // Without a digit for the background, only the lines are painted and the rest stays transparent.
  if (background >= 0) {
    QPainterPath box;
    const double radius = cornerRadius(icon);
    box.addRoundedRect(QRectF(0, 0, icon.width, icon.height), radius, radius);
    painter.fillPath(box, QColor(kIconColors[background]));
  }
  for (const IconLine& line : icon.lines) {
    const int colour = digitValue(line.colour);
    if (colour < 0) continue;
    painter.setPen(QPen(QColor(kIconColors[colour]), icon.lineWidth, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(line.x1, line.y1), QPointF(line.x2, line.y2));
  }
  // The painter must finish with the image before its pixels are read for the conversion.
  painter.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

// QString::number writes a decimal point whatever the user's locale, as SVG requires; 3.2 becomes
// "3.2".
std::string number(double value) { return QString::number(value, 'g', 6).toStdString(); }

std::string colourName(int digit) { return QColor(kIconColors[digit]).name().toStdString(); }

}  // namespace

QImage iconImage(const IconTemplate& icon) { return iconImage(icon, QSize(icon.width, icon.height)); }

QImage iconImage(const IconTemplate& icon, QSize size) {
  if (isDrawing(icon)) return drawing(icon, size);
  const QImage pixels = pixelTable(icon);
  if (size == pixels.size()) return pixels;
  // From a 32 by 32 table, 64 by 64 leaves no remainder and keeps hard pixel edges, while 48 by 48
  // leaves 16 and is smoothed, since its pixels cannot all become equal blocks.
  const bool whole = size.width() % icon.width == 0 && size.height() % icon.height == 0;
  return pixels.scaled(size, Qt::IgnoreAspectRatio, whole ? Qt::FastTransformation : Qt::SmoothTransformation);
}

// A pixel table returns before `svg` is touched, so the string keeps its old contents.
bool iconSvg(const IconTemplate& icon, std::string* svg) {
  if (!isDrawing(icon)) return false;
  const std::string width = std::to_string(icon.width), height = std::to_string(icon.height);
  *svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width +
         "\" height=\"" + height + "\" viewBox=\"0 0 " + width + " " + height + "\">\n";
  const int background = digitValue(icon.background);
  if (background >= 0) {
    // The box with rounded corners, as the painter fills it.
    const std::string r = number(cornerRadius(icon));
    // The path runs clockwise from the top edge. For a 32 by 32 box the radius is 3.2, so it
    // starts at 3.2,0, goes across to 28.8, and curves to 32,3.2 before going down the right side.
    const std::string w = number(icon.width), h = number(icon.height);
    *svg += "<path fill=\"" + colourName(background) + "\" d=\"M" + r + ",0 H" + number(icon.width - cornerRadius(icon)) +
            " A" + r + "," + r + " 0 0 1 " + w + "," + r + " V" + number(icon.height - cornerRadius(icon)) + " A" + r +
            "," + r + " 0 0 1 " + number(icon.width - cornerRadius(icon)) + "," + h + " H" + r + " A" + r + "," + r +
            " 0 0 1 0," + number(icon.height - cornerRadius(icon)) + " V" + r + " A" + r + "," + r + " 0 0 1 " + r +
            ",0 Z\"/>\n";
  }
  *svg += "<g fill=\"none\" stroke-width=\"" + number(icon.lineWidth) + "\" stroke-linecap=\"round\">\n";
  // Same order and same skipping of colourless lines as in drawing(), so later lines cover earlier
  // ones in both pictures.
  for (const IconLine& line : icon.lines) {
    const int colour = digitValue(line.colour);
    if (colour < 0) continue;
    *svg += "<line x1=\"" + number(line.x1) + "\" y1=\"" + number(line.y1) + "\" x2=\"" + number(line.x2) + "\" y2=\"" +
            number(line.y2) + "\" stroke=\"" + colourName(colour) + "\"/>\n";
  }
  *svg += "</g>\n</svg>\n";
  return true;
}

namespace {

// A drawing gives the desktop a picture at every size it may ask for, on
// screens of any density; a pixel table its own.
QIcon iconOf(const IconTemplate& icon) {
  if (!isDrawing(icon)) return QIcon(QPixmap::fromImage(pixelTable(icon)));
  QIcon qicon;
  for (int size : {16, 20, 24, 32, 40, 48, 64, 96, 128, 256}) qicon.addPixmap(QPixmap::fromImage(drawing(icon, {size, size})));
  return qicon;
}

}  // namespace

// Returns a copy made under the lock, so the caller's icon outlives a later WinDestroyPointer.
QIcon pointerIcon(HPOINTER pointer) {
  std::lock_guard lock(pointers().mutex);
  auto it = pointers().icons.find(pointer);
  return it == pointers().icons.end() ? QIcon() : it->second;
}

}  // namespace pmwin

using namespace pmwin;

HPOINTER WinLoadPointer(HWND /*desktop*/, HMODULE module, ULONG id) {
  const IconTemplate* icon = findIconTemplate(module, id);
  // An empty box is refused here, before drawing() would divide by its sides.
  if (!icon || icon->width <= 0 || icon->height <= 0) {
    PLATFORM_TRACE(kTraceDialogs, "WinLoadPointer: %s icon template %u in module %#lx", icon ? "empty" : "no", id,
                   module);
    return NULLHANDLE;
  }
  // Rendered before the lock is taken, so that other threads looking up icons do not wait for the
  // painting.
  const QIcon qicon = iconOf(*icon);
  std::lock_guard lock(pointers().mutex);
  // Each load gets its own handle, even for a template loaded before, and so needs its own
  // WinDestroyPointer.
  HPOINTER handle = pointers().nextHandle++;
  pointers().icons[handle] = qicon;
  return handle;
}

// FALSE means the handle was unknown or already destroyed.
BOOL WinDestroyPointer(HPOINTER pointer) {
  std::lock_guard lock(pointers().mutex);
  return pointers().icons.erase(pointer) ? TRUE : FALSE;
}
