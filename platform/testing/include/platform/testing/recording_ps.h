// A presentation space for tests that keeps every drawing call in order, so
// that a test can compare what was drawn with what it expects. Qt-free, like
// the drawing interface, so the model's tests can use it.
#pragma once

#include <vector>

#include "platform/gpi.h"

class RecordingPresentationSpace final : public PresentationSpace {
 public:
  enum class Op { SetColor, Move, Line };
  struct Call {
    Op op;
    LONG color;   // SetColor only
    POINTL point; // Move and Line only
    bool operator==(const Call& other) const {
      return op == other.op && color == other.color && point.x == other.point.x &&
             point.y == other.point.y;
    }
  };

  void setColor(LONG color) override { calls.push_back({Op::SetColor, color, {0, 0}}); }
  void move(POINTL point) override { calls.push_back({Op::Move, 0, point}); }
  void line(POINTL point) override { calls.push_back({Op::Line, 0, point}); }

  std::vector<Call> calls;
};
