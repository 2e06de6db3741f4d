// Renders the program's icon into the files a desktop's icon theme takes:
// PNG pictures of 32, 48, 64 and 128 pixels and an SVG picture, all from the
// editor's own icon template through the layer's own icon renderer, so the
// menu and the file manager show the picture the window shows.
//   praxolin-icon-export OUTPUT_FOLDER
// writes praxolin-SIZE.png for each size and praxolin.svg there.
#include <QImage>
#include <QString>

#include <cstdio>
#include <fstream>
#include <string>

#include "controls/pointers.h"
#include "editor/resources/resources_parts.h"

namespace {

// One rectangle per run of equal pixels in a row: the picture's own pixels,
// sharp at any size.
std::string svgOf(const QImage& image) {
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    std::to_string(image.width()) + "\" height=\"" + std::to_string(image.height()) +
                    "\" viewBox=\"0 0 " + std::to_string(image.width()) + " " + std::to_string(image.height()) +
                    "\" shape-rendering=\"crispEdges\">\n";
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width();) {
      const QRgb pixel = image.pixel(x, y);
      int end = x + 1;
      while (end < image.width() && image.pixel(end, y) == pixel) ++end;
      if (qAlpha(pixel) != 0) {
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%02x%02x%02x", qRed(pixel), qGreen(pixel), qBlue(pixel));
        svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
               std::to_string(end - x) + "\" height=\"1\" fill=\"" + colour + "\"/>\n";
      }
      x = end;
    }
  }
  return svg + "</svg>\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const QImage icon = pmwin::iconImage(programIconTemplate());
  for (int size : {32, 48, 64, 128}) {
    // Whole multiples keep every pixel square; 48 is smoothed instead of
    // giving some pixels one row and others two.
    const Qt::TransformationMode mode = size % icon.width() == 0 ? Qt::FastTransformation : Qt::SmoothTransformation;
    const QString name = QString::fromStdString(folder + "/praxolin-" + std::to_string(size) + ".png");
    if (!icon.scaled(size, size, Qt::IgnoreAspectRatio, mode).save(name, "PNG")) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], name.toStdString().c_str());
      return 1;
    }
  }
  std::ofstream svg(folder + "/praxolin.svg", std::ios::binary | std::ios::trunc);
  svg << svgOf(icon);
  if (!svg.flush()) {
    std::fprintf(stderr, "%s: cannot write %s/praxolin.svg\n", argv[0], folder.c_str());
    return 1;
  }
  return 0;
}
