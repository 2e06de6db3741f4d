// The record kept beside a recovery copy: which document the copy is of,
// which editor process kept it, when, and how long the copy is.
//
//   praxolin recovery 1
//   copy <file name of the copy in the recovery folder>
//   bytes <the copy's size>
//   uid <the user who kept it>
//   pid <the keeping process>
//   started <that process's start, in clock ticks since boot>
//   time <when the copy was written, seconds since the epoch>
//   document <the document's full path, or "Untitled">
//   check <FNV-1a 64 of every byte above, 16 hex digits>
//
// The check catches a record cut short or changed; the size catches a copy
// cut short. A record is read whole or not at all.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>

struct RecoveryRecord {
  std::string copy;
  std::uint64_t bytes = 0;
  uid_t uid = 0;
  pid_t pid = 0;
  std::uint64_t started = 0;
  std::time_t time = 0;
  std::string document;  // empty for an untitled object
};

// The record's text. A document name holding a line break cannot be
// recorded: "" then.
std::string formatRecoveryRecord(const RecoveryRecord& record);

// Parses a record's text into `record`; "" when it is well formed, else
// what is wrong with it.
std::string parseRecoveryRecord(const std::string& text, RecoveryRecord* record);

// The start of process `pid` in clock ticks since boot, 0 when no such
// process runs. Together with the pid it names one process: a pid used
// again later has another start.
std::uint64_t processStart(pid_t pid);
