/*
 * Turns keys, pointer input and elapsed time into changes of one Prompt record and tells the
 * caller whether to redraw or check. A key is classified first, then given to promptKey, which
 * restarts the idle time before acting on it. Enter leaves the typed bytes in place, so the caller
 * wipes them after the check.
 */
#include "tools/lock/prompt.h"

#include <X11/keysym.h>
#include <sodium.h>

#include <cstring>

KeyKind classifyKey(unsigned long keysym, const char* text, int length) {
  switch (keysym) {
    case XK_Return:
    case XK_KP_Enter:
    case XK_ISO_Enter: return KeyKind::kEnter;
    case XK_Escape: return KeyKind::kEscape;
    case XK_BackSpace: return KeyKind::kBackspace;
    default: break;
  }
  if ((keysym >= XK_Shift_L && keysym <= XK_Hyper_R) || (keysym >= XK_ISO_Lock && keysym <= XK_ISO_Level5_Lock) ||
      keysym == XK_Mode_switch || keysym == XK_Num_Lock)
    return KeyKind::kModifier;
  // A control character (Ctrl+letter, Tab, Delete) types nothing.
  if (length <= 0 || static_cast<unsigned char>(text[0]) < 0x20 || text[0] == 0x7F) return KeyKind::kOther;
  return KeyKind::kCharacter;
}

void resetPrompt(Prompt* prompt) {
  clearTyped(prompt);
  prompt->shown = false;
  prompt->lastInputMs = 0;
}

void clearTyped(Prompt* prompt) {
  sodium_memzero(prompt->typed, sizeof prompt->typed);
  prompt->length = 0;
  prompt->overflowed = false;
}

namespace {

PromptAction show(Prompt* prompt, std::uint64_t nowMs) {
  prompt->lastInputMs = nowMs;
  if (prompt->shown) return PromptAction::kNone;
  prompt->shown = true;
  return PromptAction::kRedraw;
}

void type(Prompt* prompt, const char* text, int length) {
  for (int i = 0; i < length; ++i) {
    // A 257th byte is dropped and sets the flag; the first 256 stay.
    if (prompt->length == sizeof prompt->typed) {
      prompt->overflowed = true;
      return;
    }
    prompt->typed[prompt->length++] = text[i];
  }
}

// Takes back one character: its UTF-8 continuation bytes and its first byte.
void takeBack(Prompt* prompt) {
  while (prompt->length > 0) {
    const auto byte = static_cast<unsigned char>(prompt->typed[--prompt->length]);
    prompt->typed[prompt->length] = 0;
    // Continuation bytes are 10xxxxxx: for C3 A9, A9 is wiped and the loop goes on, then C3 ends
    // it.
    if ((byte & 0xC0) != 0x80) return;
  }
}

}  // namespace

PromptAction promptKey(Prompt* prompt, KeyKind kind, const char* text, int length, std::uint64_t nowMs) {
  const bool wasShown = prompt->shown;
  show(prompt, nowMs);
  switch (kind) {
    case KeyKind::kCharacter:
      type(prompt, text, length);
      return PromptAction::kRedraw;
    case KeyKind::kEnter: return PromptAction::kSubmit;
    case KeyKind::kEscape:
      clearTyped(prompt);
      return PromptAction::kRedraw;
    case KeyKind::kBackspace:
      // The dropped bytes are lost, so taking back one character would leave a cut password that
      // looks whole.
      if (prompt->overflowed) {
        clearTyped(prompt);
      } else {
        takeBack(prompt);
      }
      return PromptAction::kRedraw;
    case KeyKind::kModifier:
    case KeyKind::kOther: break;
  }
  // show() has already set shown, so the state saved before it tells whether this key brought the
  // prompt up.
  return wasShown ? PromptAction::kNone : PromptAction::kRedraw;
}

PromptAction promptPointer(Prompt* prompt, std::uint64_t nowMs) { return show(prompt, nowMs); }

PromptAction promptTick(Prompt* prompt, std::uint64_t nowMs) {
  // The subtraction is unsigned: a nowMs earlier than lastInputMs would wrap and hide the prompt
  // at once.
  if (!prompt->shown || nowMs - prompt->lastInputMs < kPromptIdleMs) return PromptAction::kNone;
  resetPrompt(prompt);
  return PromptAction::kRedraw;
}
