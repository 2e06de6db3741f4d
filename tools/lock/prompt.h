// The unlock prompt of praxolin-lock, without X: what a key or the pointer
// does to what is typed and to what the lock screen shows.
//
// The typed characters live in the Prompt record itself, one buffer of a
// fixed size that the lock program keeps locked in memory; nothing here
// copies them elsewhere, and whatever clears them wipes the bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// The most bytes of a password the prompt takes; what is typed beyond that
// makes the attempt fail without a check.
constexpr std::size_t kTypedBytes = 256;

// How long the prompt stays up, with what was typed, after the last input.
constexpr std::uint64_t kPromptIdleMs = 30'000;

// What a key is to the prompt.
enum class KeyKind {
  kCharacter,  // types its text
  kEnter,      // checks what was typed
  kEscape,     // clears what was typed
  kBackspace,  // takes back the last character
  kModifier,   // only shows the prompt
  kOther,      // (a function key, an arrow): only shows the prompt
};

// The kind of the key with X keysym `keysym` whose text (as the keyboard
// map gives it, UTF-8 or Latin-1) is `text` of `length` bytes.
KeyKind classifyKey(unsigned long keysym, const char* text, int length);

struct Prompt {
  char typed[kTypedBytes];
  std::size_t length;
  bool overflowed;   // more was typed than the buffer takes
  bool shown;        // the prompt is on the screen
  std::uint64_t lastInputMs;
};

enum class PromptAction {
  kNone,    // nothing to draw
  kRedraw,  // the prompt or what it shows changed
  kSubmit,  // Enter: check typed[0, length) (refuse when overflowed)
};

// An empty, hidden prompt.
void resetPrompt(Prompt* prompt);

// Wipes what was typed; the prompt stays as shown or hidden as it was.
void clearTyped(Prompt* prompt);

// A key pressed at `nowMs`; `text` is what it types (ignored unless it is a
// character key).
PromptAction promptKey(Prompt* prompt, KeyKind kind, const char* text, int length, std::uint64_t nowMs);

// The pointer moved or a button was pressed at `nowMs`.
PromptAction promptPointer(Prompt* prompt, std::uint64_t nowMs);

// Time passed: after kPromptIdleMs without input the prompt hides and what
// was typed is wiped.
PromptAction promptTick(Prompt* prompt, std::uint64_t nowMs);
