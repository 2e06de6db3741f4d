// Grabs a window from the X server and counts, within a part of it given in
// per cent of its size, the pixels of each colour asked for:
//   window_colours <window id> <left%> <top%> <right%> <bottom%> RRGGBB...
// Prints one count per colour, in order.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 7) {
    std::fprintf(stderr, "usage: %s <window id> <left%%> <top%%> <right%%> <bottom%%> RRGGBB...\n", argv[0]);
    return 2;
  }
  QGuiApplication app(argc, argv);
  const WId window = std::strtoull(argv[1], nullptr, 0);
  const QImage image = app.primaryScreen()->grabWindow(window).toImage();
  if (image.isNull()) {
    std::fprintf(stderr, "cannot grab window %s\n", argv[1]);
    return 1;
  }
  const int left = image.width() * std::atoi(argv[2]) / 100;
  const int top = image.height() * std::atoi(argv[3]) / 100;
  const int right = image.width() * std::atoi(argv[4]) / 100;
  const int bottom = image.height() * std::atoi(argv[5]) / 100;
  for (int i = 6; i < argc; ++i) {
    const QRgb wanted = static_cast<QRgb>(std::strtoul(argv[i], nullptr, 16));
    long count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) == wanted) ++count;
    std::printf("%ld\n", count);
  }
  return 0;
}
