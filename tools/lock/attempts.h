// How fast passwords may be tried at one lock: a wrong one is answered only
// after a delay that doubles with every failure since the lock began (1 s,
// 2 s, 4 s ... at most 60 s), and no other attempt is taken meanwhile, from
// the prompt or from the program that started the lock alike.
#pragma once

#include <cstdint>

constexpr std::uint64_t kFirstDelayMs = 1'000;
constexpr std::uint64_t kLongestDelayMs = 60'000;

// The delay before the answer to the `failures`-th wrong password (1 for
// the first).
std::uint64_t failureDelayMs(unsigned failures);

// Who asked for the attempt being answered.
enum class Asker { kNobody, kPrompt, kChannel };

struct Attempts {
  unsigned failures;
  Asker pending;             // an answer is due to this asker
  bool pendingRight;         // and this is what it will say
  std::uint64_t answerAtMs;  // no sooner than this
};

// A password was checked at `nowMs` and found right or wrong. Returns when
// the answer is due: at once for the right one, after the delay otherwise.
std::uint64_t recordAttempt(Attempts* attempts, Asker asker, bool right, std::uint64_t nowMs);

// Whether an answer is due at `nowMs`; then the asker and the result are
// handed out and the attempt is over.
bool answerDue(Attempts* attempts, std::uint64_t nowMs, Asker* asker, bool* right);

// Whether a new attempt may be taken now (no answer is pending).
inline bool canAttempt(const Attempts& attempts) { return attempts.pending == Asker::kNobody; }
