// Icons loaded from icon templates, by pointer handle.
#include "controls/pointers.h"

#include <QPixmap>
#include <map>
#include <mutex>

#include "platform/pmwin.h"
#include "services/debug_trace.h"

namespace pmwin {
namespace {

struct PointerTable {
  std::mutex mutex;
  std::map<HPOINTER, QIcon> icons;
  HPOINTER nextHandle = 0x20000;
};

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

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

QImage iconImage(const IconTemplate& icon) {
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

QIcon pointerIcon(HPOINTER pointer) {
  std::lock_guard lock(pointers().mutex);
  auto it = pointers().icons.find(pointer);
  return it == pointers().icons.end() ? QIcon() : it->second;
}

}  // namespace pmwin

using namespace pmwin;

HPOINTER WinLoadPointer(HWND /*desktop*/, HMODULE module, ULONG id) {
  const IconTemplate* icon = findIconTemplate(module, id);
  if (!icon || icon->width <= 0 || icon->height <= 0) {
    PLATFORM_TRACE(kTraceDialogs, "WinLoadPointer: %s icon template %u in module %#lx", icon ? "empty" : "no", id,
                   module);
    return NULLHANDLE;
  }
  QIcon qicon(QPixmap::fromImage(iconImage(*icon)));
  std::lock_guard lock(pointers().mutex);
  HPOINTER handle = pointers().nextHandle++;
  pointers().icons[handle] = qicon;
  return handle;
}

BOOL WinDestroyPointer(HPOINTER pointer) {
  std::lock_guard lock(pointers().mutex);
  return pointers().icons.erase(pointer) ? TRUE : FALSE;
}
