#include "model/node_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "model/tests/object_builders.h"
#include "model/wire_object.h"

namespace {

// Many records, more than several slabs hold, each written with its own
// values: storage handed out twice, or a slab cut wrongly, shows as a
// record whose values another one overwrote.
TEST(NodePool, RecordsNeverShareStorageAcrossSlabsAndReuse) {
  constexpr int kCount = 5 * static_cast<int>(node_pool::kSlabRecords<WireLine>) + 7;
  std::vector<WireLine*> lines;
  auto lineOf = [](int i) { return LineRecord{i, -i, 2 * i, 3 * i, -4 * i, i + 1}; };
  for (int i = 0; i < kCount; ++i) lines.push_back(newRecord<WireLine>(nullptr, nullptr, lineOf(i)));
  // Every other record goes back and is taken again, as undo, redo and
  // deletes do in a long session.
  for (int i = 0; i < kCount; i += 2) deleteRecord(lines[static_cast<std::size_t>(i)]);
  for (int i = 0; i < kCount; i += 2)
    lines[static_cast<std::size_t>(i)] = newRecord<WireLine>(nullptr, nullptr, lineOf(i + kCount));
  for (int i = 0; i < kCount; ++i) {
    const LineRecord expected = lineOf(i % 2 == 0 ? i + kCount : i);
    ASSERT_EQ(lines[static_cast<std::size_t>(i)]->line, expected) << "record " << i;
  }
  std::vector<WireLine*> sorted = lines;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 1; i < sorted.size(); ++i)
    ASSERT_GE(reinterpret_cast<std::uintptr_t>(sorted[i]) - reinterpret_cast<std::uintptr_t>(sorted[i - 1]),
              sizeof(WireLine));
  for (WireLine* line : lines) deleteRecord(line);
}

// The editor's loader thread reads the reference axes while the main thread
// reads the object, and the main thread later frees lines that the loader
// made.
TEST(NodePool, ThreadsTakeAndGiveBackAtTheSameTimeAndAcrossEachOther) {
  constexpr int kPerThread = 20000;
  std::vector<WireObject> objects(2);
  auto fill = [&](int which) {
    WireObject& object = objects[static_cast<std::size_t>(which)];
    clearObject(&object);
    for (int i = 0; i < kPerThread; ++i) {
      const LineRecord line{which, i, 0, 0, 0, i};
      appendLine(&object, &line);
    }
  };
  std::thread other(fill, 1);
  fill(0);
  other.join();
  for (int which = 0; which < 2; ++which) {
    int i = 0;
    for (const WireLine* line = objects[static_cast<std::size_t>(which)].head; line; line = line->next, ++i)
      ASSERT_EQ(line->line, (LineRecord{which, i, 0, 0, 0, i}));
    EXPECT_EQ(i, kPerThread);
  }
  // Lines the other thread made, freed here, serve this thread's next lines.
  freeLines(&objects[1]);
  fill(1);
  EXPECT_EQ(objects[1].tail->line, (LineRecord{1, kPerThread - 1, 0, 0, 0, kPerThread - 1}));
  freeLines(&objects[0]);
  freeLines(&objects[1]);
}

}  // namespace
