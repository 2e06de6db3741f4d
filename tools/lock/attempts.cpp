/*
 * Counts wrong passwords and holds back the answer to each; recordAttempt sets the answer and its
 * time, and answerDue hands it out once.
 */
#include "tools/lock/attempts.h"

std::uint64_t failureDelayMs(unsigned failures) {
  if (failures == 0) return 0;
  // 2^6 s is past the longest delay already; no shift can overflow.
  if (failures > 7) return kLongestDelayMs;
  // The sixth failure gives 1000 << 5 = 32000 ms; the seventh gives 64000, cut to 60000.
  const std::uint64_t delay = kFirstDelayMs << (failures - 1);
  return delay < kLongestDelayMs ? delay : kLongestDelayMs;
}

std::uint64_t recordAttempt(Attempts* attempts, Asker asker, bool right, std::uint64_t nowMs) {
  attempts->pending = asker;
  attempts->pendingRight = right;
  // Stops at the largest value, since wrapping to 0 would end the delay.
  if (!right && attempts->failures < ~0u) ++attempts->failures;
  attempts->answerAtMs = nowMs + (right ? 0 : failureDelayMs(attempts->failures));
  return attempts->answerAtMs;
}

bool answerDue(Attempts* attempts, std::uint64_t nowMs, Asker* asker, bool* right) {
  if (attempts->pending == Asker::kNobody || nowMs < attempts->answerAtMs) return false;
  *asker = attempts->pending;
  *right = attempts->pendingRight;
  attempts->pending = Asker::kNobody;
  return true;
}
