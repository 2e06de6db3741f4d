/*
 * Measures the application font anew on each call, so later dialogs follow a changed font.
 */
#include "controls/dialog_units.h"

#include <QApplication>
#include <QFontMetrics>

namespace pmwin {

QFont dialogFont() { return QApplication::font(); }

DialogUnits dialogUnits() {
  QFontMetrics metrics(dialogFont());
  return {metrics.averageCharWidth(), metrics.height()};
}

}  // namespace pmwin
