#include "tools/convert/svg_export.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Collects the lines drawn, per colour. Window coordinates have y upward
// from the bottom pixel row; SVG's run downward from the top edge, and a
// pixel's centre lies half a unit inside it.
class SvgPresentationSpace final : public PresentationSpace {
 public:
  explicit SvgPresentationSpace(std::int32_t height) : height_(height) { rgbOfColorIndex(CLR_NEUTRAL, &color_); }

  // An index outside the colour table leaves the colour as it was, as it
  // does on a window.
  void setColor(LONG color) override { rgbOfColorIndex(color, &color_); }
  void move(POINTL point) override { position_ = point; }
  void line(POINTL point) override {
    std::string& d = pathOf(color_);
    d += 'M';
    putPoint(&d, position_);
    d += 'L';
    putPoint(&d, point);
    position_ = point;
  }

  struct Path {
    std::uint32_t rgb;
    std::string d;
  };
  const std::vector<Path>& paths() const { return paths_; }

 private:
  std::string& pathOf(std::uint32_t rgb) {
    for (Path& path : paths_)
      if (path.rgb == rgb) return path.d;
    paths_.push_back({rgb, {}});
    return paths_.back().d;
  }

  void putPoint(std::string* d, POINTL point) const {
    char text[64];
    char* out = std::to_chars(text, text + 30, point.x + 0.5).ptr;
    *out++ = ' ';
    out = std::to_chars(out, text + sizeof text, static_cast<double>(height_) - point.y - 0.5).ptr;
    d->append(text, out);
  }

  std::int32_t height_;
  std::uint32_t color_ = 0;
  POINTL position_{0, 0};
  std::vector<Path> paths_;
};

std::string hexOf(std::uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", rgb & 0xFFFFFFu);
  return text;
}

}  // namespace

std::string svgOfPicture(const WireObject* object, const WireObject* axes, const PictureRequest& request) {
  SvgPresentationSpace space(request.height);
  drawPicture(object, axes, request, &space);
  const std::string w = std::to_string(request.width), h = std::to_string(request.height);
  std::uint32_t background = 0;
  rgbOfColorIndex(CLR_BLACK, &background);
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h + "\">\n<rect width=\"" + w +
                    "\" height=\"" + h + "\" fill=\"" + hexOf(background) + "\"/>\n";
  // Square caps, so that a line of zero length still shows as its pixel.
  for (const auto& path : space.paths())
    svg += "<path fill=\"none\" stroke=\"" + hexOf(path.rgb) + "\" stroke-width=\"1\" stroke-linecap=\"square\" d=\"" +
           path.d + "\"/>\n";
  svg += "</svg>\n";
  return svg;
}
