// Small builders shared by the model tests.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "model/wire_object.h"
#include "tests/support/named_rows.h"

// An embedded object that frees its lines when the test ends.
struct OwnedObject {
  WireObject object{};
  OwnedObject() = default;
  explicit OwnedObject(const std::vector<LineRecord>& lines);
  ~OwnedObject() { freeLines(&object); }
  OwnedObject(const OwnedObject&) = delete;
  OwnedObject& operator=(const OwnedObject&) = delete;
  WireObject* operator->() { return &object; }
  WireObject* get() { return &object; }
};

std::vector<LineRecord> linesOf(const WireObject* object);

// Whether every field is zero or null (field by field: padding bytes of a
// record initialised with {} need not be zero).
bool isAllZero(const WireObject& object);

bool operator==(const LineRecord& a, const LineRecord& b);
bool operator==(const ObjectHeader& a, const ObjectHeader& b);
std::ostream& operator<<(std::ostream& out, const LineRecord& r);

// Whole-file helpers.
void writeBytes(const std::string& path, const std::string& bytes);
std::string readBytes(const std::string& path);
