// praxolin-lock's input handling: any sequence of key events, pointer
// events, clock ticks and channel bytes. Nothing may crash or overrun, and
// what the logic reports must stay consistent:
//   - the typed length never exceeds the buffer, and the bytes past it are
//     zero (wiped, never left behind);
//   - Escape always leaves nothing typed;
//   - a complete channel line is a request only when it starts with the
//     verb and fits, and its password lies inside the line buffer;
//   - a delay is never longer than a minute.
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/lock/attempts.h"
#include "tools/lock/channel.h"
#include "tools/lock/prompt.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "lock input: %s\n", what);
  std::abort();
}

// Keysyms worth telling apart: those the prompt treats specially, and
// ordinary ones.
constexpr unsigned long kKeysyms[] = {XK_Return, XK_KP_Enter, XK_Escape, XK_BackSpace, XK_Shift_L, XK_Alt_L,
                                      XK_ISO_Level3_Shift, XK_Tab, XK_F1, XK_a, XK_eacute, XK_space};

void checkPrompt(const Prompt& prompt) {
  if (prompt.length > sizeof prompt.typed) fail("typed length past the buffer");
  for (std::size_t i = prompt.length; i < sizeof prompt.typed; ++i)
    if (prompt.typed[i] != 0) fail("a byte past the typed length was left behind");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Prompt prompt;
  std::memset(&prompt, 0x5A, sizeof prompt);  // whatever was there before
  resetPrompt(&prompt);
  LineReader reader;
  clearLine(&reader);
  Attempts attempts{};
  std::uint64_t now = 0;
  std::size_t at = 0;
  while (at < size) {
    const std::uint8_t op = data[at++];
    now += op & 0x0F;
    switch (op >> 6) {
      case 0: {  // a key: its keysym and up to 4 bytes of text
        if (at + 1 > size) return 0;
        const unsigned long keysym = kKeysyms[data[at++] % std::size(kKeysyms)];
        const int length = (op >> 4) & 3;
        if (at + static_cast<std::size_t>(length) > size) return 0;
        const char* text = reinterpret_cast<const char*>(data + at);
        at += static_cast<std::size_t>(length);
        const KeyKind kind = classifyKey(keysym, text, length);
        const PromptAction action = promptKey(&prompt, kind, text, length, now);
        if (kind == KeyKind::kEscape && prompt.length != 0) fail("Escape left something typed");
        if (action == PromptAction::kSubmit) {
          recordAttempt(&attempts, Asker::kPrompt, false, now);
          clearTyped(&prompt);
        }
        break;
      }
      case 1:
        promptPointer(&prompt, now);
        now += kPromptIdleMs * ((op >> 4) & 1);
        promptTick(&prompt, now);
        break;
      case 2: {  // channel bytes, as one read
        const std::size_t length = std::min<std::size_t>(size - at, (op & 0x3F) * 8u);
        std::size_t taken = 0;
        while (taken < length) {
          bool complete = false;
          const std::size_t used = feedLine(&reader, reinterpret_cast<const char*>(data + at + taken), length - taken,
                                            &complete);
          if (used == 0 || used > length - taken) fail("the reader took no bytes or too many");
          taken += used;
          if (reader.length > sizeof reader.line) fail("line length past the buffer");
          if (!complete) break;
          const char* password = nullptr;
          std::size_t passwordLength = 0;
          if (unlockPassword(reader, &password, &passwordLength)) {
            if (reader.overlong || std::memcmp(reader.line, kUnlockVerb, sizeof kUnlockVerb - 1) != 0)
              fail("a request taken from a line that is none");
            if (password < reader.line || password + passwordLength > reader.line + reader.length)
              fail("the password lies outside the line");
            recordAttempt(&attempts, Asker::kChannel, passwordLength % 2 == 0, now);
          }
          clearLine(&reader);
        }
        at += length;
        break;
      }
      default: {  // time passes; a pending answer may fall due
        now += static_cast<std::uint64_t>(op & 0x3F) * 1000;
        Asker asker = Asker::kNobody;
        bool right = false;
        const std::uint64_t due = attempts.answerAtMs;
        const bool pending = !canAttempt(attempts);
        if (answerDue(&attempts, now, &asker, &right) && (!pending || now < due)) fail("an answer came early");
        if (pending && due > now + kLongestDelayMs + 0x0F * 64) fail("a delay longer than a minute");
        break;
      }
    }
    checkPrompt(prompt);
  }
  return 0;
}
