// praxolin-lock's logic without X: the prompt, the delays between attempts,
// and the requests of the program that started the lock.
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "tools/lock/attempts.h"
#include "tools/lock/channel.h"
#include "tools/lock/prompt.h"

namespace {

// Built from the length, not up to a zero byte, so a comparison covers exactly the bytes the
// prompt counts as typed.
std::string typed(const Prompt& prompt) { return std::string(prompt.typed, prompt.length); }

// The keysym and the text decide together. Ctrl+C arrives with the same keysym as a plain c, and
// only its text, the control byte 0x03, keeps it from counting as a character.
TEST(LockPrompt, KeysClassify) {
  struct Case {
    const char* name;
    unsigned long keysym;
    const char* text;
    KeyKind expect;
  } cases[] = {
      {"a letter", XK_a, "a", KeyKind::kCharacter},
      {"a space", XK_space, " ", KeyKind::kCharacter},
      {"a UTF-8 letter", XK_eacute, "\xc3\xa9", KeyKind::kCharacter},
      {"Return", XK_Return, "\r", KeyKind::kEnter},
      {"keypad Enter", XK_KP_Enter, "\r", KeyKind::kEnter},
      {"Escape", XK_Escape, "\x1b", KeyKind::kEscape},
      {"BackSpace", XK_BackSpace, "\b", KeyKind::kBackspace},
      {"Shift", XK_Shift_L, "", KeyKind::kModifier},
      {"Alt", XK_Alt_L, "", KeyKind::kModifier},
      {"AltGr", XK_ISO_Level3_Shift, "", KeyKind::kModifier},
      {"Ctrl+C types a control character", XK_c, "\x03", KeyKind::kOther},
      {"Tab", XK_Tab, "\t", KeyKind::kOther},
      {"Delete", XK_Delete, "\x7f", KeyKind::kOther},
      {"F1", XK_F1, "", KeyKind::kOther},
  };
  // The length comes from strlen, so the rows with an empty text, such as Shift and F1, pass 0
  // bytes.
  for (const Case& c : cases)
    EXPECT_EQ(classifyKey(c.keysym, c.text, static_cast<int>(std::strlen(c.text))), c.expect) << c.name;
}

// Rows: a sequence of keys from a hidden, empty prompt, and what it leaves.
TEST(LockPrompt, KeysEditWhatIsTyped) {
  // The kind decides what a key does, not its text: the last row gives kOther the text "x", and
  // nothing may be added.
  struct Key {
    KeyKind kind;
    const char* text;
  };
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::string typed;
    bool shown;
    // What the row's last key returned; the results of earlier keys are overwritten unchecked.
    PromptAction last;
  } cases[] = {
      {"a modifier alone only shows the prompt", {{KeyKind::kModifier, ""}}, "", true, PromptAction::kRedraw},
      {"a second modifier changes nothing", {{KeyKind::kModifier, ""}, {KeyKind::kModifier, ""}}, "", true,
       PromptAction::kNone},
      {"the first character starts the password", {{KeyKind::kCharacter, "p"}}, "p", true, PromptAction::kRedraw},
      {"characters add up",
       {{KeyKind::kCharacter, "p"}, {KeyKind::kCharacter, "w"}, {KeyKind::kCharacter, "\xc3\xa9"}},
       "pw\xc3\xa9",
       true,
       PromptAction::kRedraw},
      {"Escape clears", {{KeyKind::kCharacter, "p"}, {KeyKind::kEscape, ""}}, "", true, PromptAction::kRedraw},
      {"BackSpace takes back a whole UTF-8 character",
       {{KeyKind::kCharacter, "p"}, {KeyKind::kCharacter, "\xc3\xa9"}, {KeyKind::kBackspace, ""}},
       "p",
       true,
       PromptAction::kRedraw},
      {"BackSpace on nothing", {{KeyKind::kBackspace, ""}}, "", true, PromptAction::kRedraw},
      {"Enter submits", {{KeyKind::kCharacter, "p"}, {KeyKind::kEnter, ""}}, "p", true, PromptAction::kSubmit},
      {"a function key types nothing", {{KeyKind::kCharacter, "p"}, {KeyKind::kOther, "x"}}, "p", true,
       PromptAction::kNone},
  };
  for (const Case& c : cases) {
    Prompt prompt;
    // Each row starts from a freshly reset prompt, so no row depends on the one before.
    resetPrompt(&prompt);
    PromptAction last = PromptAction::kNone;
    // Every key comes at the same time, 1000, so the idle timeout plays no part here.
    for (const Key& key : c.keys)
      last = promptKey(&prompt, key.kind, key.text, static_cast<int>(std::strlen(key.text)), 1000);
    EXPECT_EQ(typed(prompt), c.typed) << c.name;
    EXPECT_EQ(prompt.shown, c.shown) << c.name;
    EXPECT_EQ(last, c.last) << c.name;
    EXPECT_FALSE(prompt.overflowed) << c.name;
  }
}

TEST(LockPrompt, TypingPastTheBufferFailsTheAttemptInsteadOfCutting) {
  Prompt prompt;
  resetPrompt(&prompt);
  // Ten characters more than fit: the length stops at kTypedBytes and the rest only set the
  // overflow flag.
  for (std::size_t i = 0; i < kTypedBytes + 10; ++i) promptKey(&prompt, KeyKind::kCharacter, "x", 1, 0);
  EXPECT_EQ(prompt.length, kTypedBytes);
  EXPECT_TRUE(prompt.overflowed);
  // The characters past the end were never stored, so taking off just one would leave a text the
  // user did not type. The whole entry goes, and the flag with it.
  promptKey(&prompt, KeyKind::kBackspace, "", 0, 0);
  EXPECT_EQ(prompt.length, 0u) << "taking back after an overflow starts over";
  EXPECT_FALSE(prompt.overflowed);
}

TEST(LockPrompt, IdlePromptHidesAndWipes) {
  Prompt prompt;
  resetPrompt(&prompt);
  EXPECT_EQ(promptPointer(&prompt, 5000), PromptAction::kRedraw) << "the pointer shows the prompt";
  // This key restarts the idle time that the pointer began at 5000. Counted from there, the tick
  // one millisecond before 10,000 + kPromptIdleMs would already hide the prompt.
  promptKey(&prompt, KeyKind::kCharacter, "s", 1, 10'000);
  EXPECT_EQ(promptTick(&prompt, 10'000 + kPromptIdleMs - 1), PromptAction::kNone);
  EXPECT_TRUE(prompt.shown);
  EXPECT_EQ(promptTick(&prompt, 10'000 + kPromptIdleMs), PromptAction::kRedraw);
  EXPECT_FALSE(prompt.shown);
  EXPECT_EQ(prompt.length, 0u);
  // Reads the buffer directly, since a length of 0 would hide a byte left behind.
  EXPECT_EQ(prompt.typed[0], 0) << "the byte is wiped, not only forgotten";
}

// The index is the number of failures: none costs nothing, the first 1000 ms, and each further one
// doubles that. The sixth gives 32000; the seventh would give 64000 and is held at 60000.
TEST(LockAttempts, DelayDoublesUpToAMinute) {
  const std::uint64_t expected[] = {0, 1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000};
  for (unsigned failures = 0; failures < std::size(expected); ++failures)
    EXPECT_EQ(failureDelayMs(failures), expected[failures]) << failures << " failures";
  // The largest count there is must still give the longest delay, so doubling must not run past
  // the width of the integer.
  EXPECT_EQ(failureDelayMs(~0u), kLongestDelayMs);
}

TEST(LockAttempts, WrongAnswersWaitAndHoldOffTheNextAttempt) {
  Attempts attempts{};
  // The returned time is when the answer falls due: asked at 100, plus 1000 for the first failure,
  // gives 1100.
  EXPECT_EQ(recordAttempt(&attempts, Asker::kChannel, false, 100), 1100u);
  EXPECT_FALSE(canAttempt(attempts)) << "no second attempt while the first waits";
  // Both start with values other than those expected, so the checks below pass only if answerDue
  // writes them.
  Asker asker = Asker::kNobody;
  bool right = true;
  EXPECT_FALSE(answerDue(&attempts, 1099, &asker, &right));
  ASSERT_TRUE(answerDue(&attempts, 1100, &asker, &right));
  EXPECT_EQ(asker, Asker::kChannel);
  EXPECT_FALSE(right);
  // Collecting the answer is what frees the next attempt; until then canAttempt refuses.
  EXPECT_TRUE(canAttempt(attempts));
  // Failures are counted across both askers: the first came from the channel, yet this one from
  // the prompt waits 2000 ms, from 2000 to 4000.
  EXPECT_EQ(recordAttempt(&attempts, Asker::kPrompt, false, 2000), 4000u) << "the second failure waits 2 s";
  ASSERT_TRUE(answerDue(&attempts, 4000, &asker, &right));
  EXPECT_EQ(asker, Asker::kPrompt);
  EXPECT_EQ(recordAttempt(&attempts, Asker::kPrompt, true, 5000), 5000u) << "the right one is answered at once";
  // A right answer also has to be collected through answerDue, though it is due at the very time
  // it was recorded.
  ASSERT_TRUE(answerDue(&attempts, 5000, &asker, &right));
  EXPECT_TRUE(right);
}

// Feeds `input` in pieces of `piece` bytes; returns the lines read.
std::vector<std::string> linesOf(const std::string& input, std::size_t piece, std::vector<bool>* overlong) {
  LineReader reader;
  clearLine(&reader);
  std::vector<std::string> lines;
  // There is no fixed step: feedLine says how many bytes it took, and it may stop at the end of a
  // line with part of the piece left, which the next round feeds again.
  for (std::size_t at = 0; at < input.size();) {
    const std::size_t size = std::min(piece, input.size() - at);
    bool complete = false;
    at += feedLine(&reader, input.data() + at, size, &complete);
    if (complete) {
      // The line and its flag must be copied before clearLine resets the reader for the next one.
      // Text after the last newline is never returned.
      lines.emplace_back(reader.line, reader.length);
      overlong->push_back(reader.overlong);
      clearLine(&reader);
    }
  }
  return lines;
}

TEST(LockChannel, LinesAreSplitWhateverTheReads) {
  const std::string input = "unlock a b\nunlock \n" + std::string(400, 'x') + "\nunlock c\n";
  // One byte at a time breaks the input at every position; 1000 hands over all 429 bytes at once,
  // so a single read holds four lines.
  for (std::size_t piece : {1u, 3u, 64u, 1000u}) {
    std::vector<bool> overlong;
    std::vector<std::string> lines = linesOf(input, piece, &overlong);
    ASSERT_EQ(lines.size(), 4u) << piece;
    EXPECT_EQ(lines[0], "unlock a b") << piece;
    EXPECT_EQ(lines[1], "unlock ") << piece;
    EXPECT_TRUE(overlong[2]) << piece << ": the long line is marked, not cut into a shorter request";
    EXPECT_EQ(lines[3], "unlock c") << piece << ": the line after a long one is read whole";
  }
}

// A request is "unlock ", seven bytes in lower case, and at least one byte of password. The
// password runs to the line's length, so spaces and a zero byte belong to it.
TEST(LockChannel, OnlyUnlockRequestsCarryAPassword) {
  struct Case {
    const char* name;
    std::string line;
    bool overlong;
    bool isUnlock;
    std::string password;
  } cases[] = {
      {"a request", "unlock open sesame", false, true, "open sesame"},
      {"the longest password", "unlock " + std::string(kRequestPasswordBytes, 'p'), false, true,
       std::string(kRequestPasswordBytes, 'p')},
      {"a password with a NUL in it", std::string("unlock a\0b", 10), false, true, std::string("a\0b", 3)},
      {"no password", "unlock ", false, false, ""},
      {"no space", "unlock", false, false, ""},
      {"another verb", "lock now", false, false, ""},
      {"upper case", "UNLOCK pw", false, false, ""},
      {"a line too long", "unlock pw", true, false, ""},
  };
  for (const Case& c : cases) {
    LineReader reader;
    clearLine(&reader);
    // The reader is filled by hand, without feedLine, so that a row can mark even a short,
    // well-formed line as overlong. No terminator is copied; the length alone ends the line.
    std::memcpy(reader.line, c.line.data(), c.line.size());
    reader.length = c.line.size();
    reader.overlong = c.overlong;
    const char* password = nullptr;
    std::size_t length = 0;
    // A mismatch ends the test here, before a string could be built from a password pointer that
    // is still null.
    ASSERT_EQ(unlockPassword(reader, &password, &length), c.isUnlock) << c.name;
    if (c.isUnlock) {
      EXPECT_EQ(std::string(password, length), c.password) << c.name;
    }
  }
}

}  // namespace
