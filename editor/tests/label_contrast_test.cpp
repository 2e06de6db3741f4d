// The coloured labels keep the hues the preview draws in and read at a
// contrast of at least 4.5:1 against what is really behind them, as the
// window shows them.
#include <gtest/gtest.h>

#include <QWidget>
#include <cmath>
#include <string>
#include <vector>

#include "editor/editids.h"
#include "editor/tests/editor_session.h"
#include "platform/testing/windows.h"
#include "tests/support/named_rows.h"

namespace {

using ::PrintTo;

// Relative luminance and contrast ratio as the web's accessibility
// guidelines define them.
double luminance(QRgb rgb) {
  auto channel = [](int value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct LabelCase {
  const char* name;
  USHORT id;
  QRgb hue;
};

class LabelContrast : public testing::TestWithParam<LabelCase> {};

TEST_P(LabelContrast, KeepsItsHueAndReads) {
  const LabelCase& c = GetParam();
  EditorSession session;
  QRgb text = 0, behind = 0;
  session.run({}, [&](Driver& d) {
    if (!d.waitUntilShown()) return;
    const HWND hwnd = d.control(c.id);
    d.gui([&] {
      QWidget* label = pmtest::widgetOf(hwnd);
      text = label->palette().color(QPalette::WindowText).rgb();
      // What the label really shows behind its text: its corner pixel.
      behind = label->grab().toImage().pixel(0, 0);
    });
    d.quit();
  });
  EXPECT_EQ(text & 0xFFFFFF, c.hue & 0xFFFFFF);
  EXPECT_GE(contrast(text, behind), 4.5) << "background " << std::hex << behind;
}

const LabelCase kLabels[] = {
    {"XAxisPink", IDC_AXIS_X, qRgb(255, 0, 255)},      {"YAxisCyan", IDC_AXIS_Y, qRgb(0, 255, 255)},
    {"ZAxisYellow", IDC_AXIS_Z, qRgb(255, 255, 0)},    {"LineControlsGreen", IDC_LINECTRLS, qRgb(0, 210, 0)},
    {"StartPointGreen", IDC_STARTPOINT, qRgb(0, 210, 0)}, {"EndPointGreen", IDC_ENDPOINT, qRgb(0, 210, 0)},
    {"PictureRotationBlack", IDC_ROTATION, qRgb(0, 0, 0)},
};

INSTANTIATE_TEST_SUITE_P(Labels, LabelContrast, testing::ValuesIn(kLabels),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
