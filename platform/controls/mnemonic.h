// "~" marks the mnemonic letter in template texts; Qt marks it with "&" and
// shows a literal ampersand as "&&". Internal to the layer.
#pragma once

#ifndef PLATFORM_INTERNALS
#error "internal to the desktop layer: include its public calls from platform/include/platform"
#endif

#include <QString>
#include <string>

namespace pmwin {

inline QString mnemonicText(const std::string& text) {
  QString result;
  for (QChar c : QString::fromUtf8(text)) {
    if (c == u'~') {
      result += u'&';
    } else if (c == u'&') {
      result += QStringLiteral("&&");
    } else {
      result += c;
    }
  }
  return result;
}

}  // namespace pmwin
