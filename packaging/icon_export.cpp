// Renders the program's icon into the files a desktop's icon theme takes:
// PNG pictures of 32, 48, 64 and 128 pixels and an SVG picture, all from the
// drawing of the editor's own icon template through the layer's own icon
// renderer, so the menu and the file manager show the picture the window
// shows.
//   praxolin-icon-export OUTPUT_FOLDER
// writes praxolin-SIZE.png for each size and praxolin.svg there.
#include <QImage>
#include <QString>

#include <cstdio>
#include <fstream>
#include <string>

#include "controls/pointers.h"
#include "editor/resources/resources_parts.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const IconTemplate icon = programIconTemplate();
  std::string picture;
  if (!pmwin::iconSvg(icon, &picture)) {
    std::fprintf(stderr, "%s: the program icon is no drawing\n", argv[0]);
    return 1;
  }
  for (int size : {32, 48, 64, 128}) {
    const QString name = QString::fromStdString(folder + "/praxolin-" + std::to_string(size) + ".png");
    if (!pmwin::iconImage(icon, QSize(size, size)).save(name, "PNG")) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], name.toStdString().c_str());
      return 1;
    }
  }
  std::ofstream svg(folder + "/praxolin.svg", std::ios::binary | std::ios::trunc);
  svg << picture;
  if (!svg.flush()) {
    std::fprintf(stderr, "%s: cannot write %s/praxolin.svg\n", argv[0], folder.c_str());
    return 1;
  }
  return 0;
}
