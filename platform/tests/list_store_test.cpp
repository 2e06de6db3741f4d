// The list box's compact item store against a plain vector of texts and
// handles: every text comes back byte for byte and every handle bit for
// bit, whatever blocks the items were packed into, split from or merged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "controls/list_shapes.h"
#include "controls/list_store.h"

namespace {

using pmwin::ListStore;
using pmwin::TextShapes;

struct Item {
  std::string text;
  std::uintptr_t handle = 0;
};

// The editor's line text for six coordinates.
std::string lineText(int x1, int y1, int z1, int x2, int y2, int z2) {
  char text[64];
  std::snprintf(text, sizeof text, "( %+4.4d, %+4.4d, %+4.4d ) - ( %+4.4d, %+4.4d, %+4.4d )", x1, y1, z1, x2, y2, z2);
  return text;
}

std::string randomLine(std::mt19937& random) {
  std::uniform_int_distribution<int> coordinate(-999, 1000);
  return lineText(coordinate(random), coordinate(random), coordinate(random), coordinate(random), coordinate(random),
                  coordinate(random));
}

// Compares every item of the store with the expected ones, from the top;
// reading moves the open block through the whole list, so every block is
// packed and unpacked on the way.
void expectSame(ListStore& store, const std::vector<Item>& expected) {
  ASSERT_EQ(store.count(), static_cast<std::int32_t>(expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto index = static_cast<std::int32_t>(i);
    ASSERT_EQ(store.text(index), expected[i].text) << "item " << i;
    ASSERT_EQ(store.handle(index), expected[i].handle) << "item " << i;
  }
}

// A list of editor lines whose handles step by 32 bytes, as records
// allocated one after another do.
std::vector<Item> editorLines(std::size_t count, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<Item> items(count);
  for (std::size_t i = 0; i < count; ++i) items[i] = {randomLine(random), 0x7f3a00001000u + 32 * i};
  return items;
}

void fill(ListStore& store, const std::vector<Item>& items) {
  for (const Item& item : items) {
    store.insert(store.count(), item.text);
    store.setHandle(store.count() - 1, item.handle);
  }
}

struct TextCase {
  const char* name;
  std::string text;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class StoredText : public ::testing::TestWithParam<TextCase> {};

// Each text goes into a list of editor lines at its top, in the middle of
// a packed block and at its end, and must come back as it was, with every
// other item unchanged.
TEST_P(StoredText, ComesBackByteForByteWherever) {
  const std::string& text = GetParam().text;
  for (std::size_t at : {std::size_t{0}, std::size_t{700}, std::size_t{1000}}) {
    SCOPED_TRACE("at " + std::to_string(at));
    ListStore store;
    std::vector<Item> expected = editorLines(1000, 1);
    fill(store, expected);
    store.insert(static_cast<std::int32_t>(at), text);
    store.setHandle(static_cast<std::int32_t>(at), 0xdeadbeefcafef00du);
    expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), Item{text, 0xdeadbeefcafef00du});
    expectSame(store, expected);
    EXPECT_EQ(store.text(static_cast<std::int32_t>(at)).size(), text.size());
  }
}

std::string everyByte() {
  std::string bytes;
  for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes + std::string(1, '\0') + "after a zero byte";
}

const TextCase kTexts[] = {
    {"Empty", ""},
    {"NoDigits", "no digits here"},
    {"OnlyDigits", "0123456789"},
    {"SingleZero", "0"},
    {"LeadingZeros", "007 and 0000 and 00000000000000000001"},
    {"DigitsAtBothEnds", "12abc34"},
    {"LargestRunInSixtyFourBits", "n=9999999999999999999"},
    {"RunOneDigitTooLongForSixtyFourBits", "n=18446744073709551616"},
    {"RunLongerThanAnyInteger", "id 123456789012345678901234567890 end"},
    {"RunLongerThanThirtyTwoBits", "( +4294967296, -0000, +0000 ) - ( +0000, +0000, +0000 )"},
    {"ManyRuns", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30"},
    {"WiderNumberInALineText", "( +123456, -0456, +0789 ) - ( -0001, +0002, -0999 )"},
    {"LineTextWithFiveDigitRun", "( +01000, -0456, +0789 ) - ( -0001, +0002, -0999 )"},
    {"EveryByteValue", everyByte()},
    {"Utf8",
     "Gr\xC3\xBC\xC3\x9F"
     "e 42 \xE2\x82\xAC"},
    {"Long", std::string(10000, 'x') + "12345" + std::string(300, '7')},
    {"SignsWithoutDigits", "a+b - c +- d+"},
    {"SignAtTheEnd", "12-"},
    {"OnlyASign", "-"},
    {"SignAfterARun", "7+ 8-x"},
    {"SignBetweenRuns", "1+2-3"},
    {"PlusThenMinusBeforeARun", "+-1"},
    {"TwoMinusesBeforeARun", "--5"},
    {"SignBeforeEighteenDigits", "-999999999999999999"},
    {"SignBeforeNineteenDigits", "v=+9999999999999999999"},
    {"SignBeforeTwentyDigits", "v=-18446744073709551616"},
    {"MinusZeros", "-0000"},
    {"PlusZeros", "+0000"},
    {"OnlyASignAndDigits", "+42"},
    {"LineTextWithoutSigns", "( 0123, 0456, 0789 ) - ( 0001, 0002, 0999 )"},
    {"RunsOfEveryLength",
     "a1 b-12 c123 d+1234 e12345 f-123456 g1234567 h+12345678 i123456789 j-1234567890 k12345678901 "
     "l+123456789012 m1234567890123 n-12345678901234 o123456789012345 p+1234567890123456 "
     "q12345678901234567 r-123456789012345678 s1234567890123456789"},
};

INSTANTIATE_TEST_SUITE_P(Texts, StoredText, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// Texts that differ only in their signs, and texts that differ in whether
// a run has a sign at all, side by side in one block: each comes back as
// it was, though some share a shape.
TEST(ListStore, TextsDifferingInSignsStayApart) {
  const std::vector<std::string> texts = {"0000", "+0000", "-0000", "a-1", "a+1", "a1", "-1",
                                          "+1",   "1",     "+-1",   "-+1", "--1", "x+", "x-"};
  std::vector<Item> items;
  for (std::uintptr_t n = 0; n < 600; ++n) items.push_back({texts[n * 7 % texts.size()], n});
  ListStore store;
  fill(store, items);
  expectSame(store, items);
}

// Every text that differs from a text of a known shape in one byte, each
// inserted after that text, so that it is tried against that shape first:
// the bytes are those next to digits and signs in value ('/' ':' ')' '*'),
// digits and signs, and bytes high enough to carry if added to.
TEST(ListStore, TextsOneByteFromAKnownShapeComeBack) {
  const std::string bases[] = {
      "( +0123, -0456, +0789 ) - ( -0001, +0002, -0999 )",      "a+1", "12-3",
      "x 12345678 y -123456789012345678 z 1234567890123456789", "1",
  };
  const char replacements[] = {'0', '9', '/', ':', '+', '-', ')', '*', ' ', 'a', '\xFA', '\xFF'};
  for (const std::string& base : bases) {
    SCOPED_TRACE(base);
    std::vector<Item> items;
    for (std::size_t at = 0; at < base.size(); ++at) {
      for (char c : replacements) {
        std::string changed = base;
        changed[at] = c;
        items.push_back({base, items.size()});
        items.push_back({changed, items.size()});
      }
    }
    ListStore store;
    fill(store, items);
    expectSame(store, items);
  }
}

struct ShapeCase {
  const char* first;
  const char* second;
  bool sameShape;
};

void PrintTo(const ShapeCase& c, std::ostream* out) { *out << '"' << c.first << "\" and \"" << c.second << '"'; }

class SharedShape : public ::testing::TestWithParam<ShapeCase> {};

// A sign right before a run belongs to its number, so that the editor's
// line texts of every sign combination share one shape; whether a run has
// a sign at all stays part of the shape.
TEST_P(SharedShape, OnlyWhenTheTextsDifferInSignsAndDigits) {
  const ShapeCase& c = GetParam();
  TextShapes shapes;
  std::vector<std::uint64_t> firstNumbers(TextShapes::maxRuns(std::strlen(c.first)));
  std::vector<std::uint64_t> secondNumbers(TextShapes::maxRuns(std::strlen(c.second)));
  const std::uint32_t first = shapes.split(c.first, firstNumbers.data());
  const std::uint32_t second = shapes.split(c.second, secondNumbers.data());
  ASSERT_NE(first, TextShapes::kRaw);
  ASSERT_NE(second, TextShapes::kRaw);
  EXPECT_EQ(first == second, c.sameShape);
  // Each text comes back from its own numbers.
  std::string joined;
  shapes.join(first, firstNumbers.data(), joined);
  shapes.join(second, secondNumbers.data(), joined);
  EXPECT_EQ(joined, std::string(c.first) + c.second);
}

const ShapeCase kShapes[] = {
    {"( +0123, -0456 ) - ( -0001, +0999 )", "( -0999, +0000 ) - ( +0001, -0002 )", true},
    {"+0000", "-0000", true},
    {"0000", "+0000", false},
    {"0000", "-0000", false},
    {"a-1", "a+2", true},
    {"a-1", "a1", false},
    {"+-1", "++2", true},
    {"+-1", "--1", false},
    {"+-1", "-1", false},
    {"x+1 y", "x+1y", false},
    {"+123456789012345678", "-999999999999999999", true},
    {"+1234567890123456789", "-1234567890123456789", false},
    {"+1234567890123456789", "+9999999999999999999", true},
    {"-12", "-123", false},
};

INSTANTIATE_TEST_SUITE_P(Pairs, SharedShape, ::testing::ValuesIn(kShapes));

struct HandleCase {
  const char* name;
  std::uintptr_t first;
  std::uintptr_t step;  // added modulo 2^64 from item to item
};

class StoredHandles : public ::testing::TestWithParam<HandleCase> {};

TEST_P(StoredHandles, ComeBackBitForBit) {
  std::vector<Item> items = editorLines(600, 2);
  std::uintptr_t handle = GetParam().first;
  for (Item& item : items) {
    item.handle = handle;
    handle += GetParam().step;
  }
  ListStore store;
  fill(store, items);
  expectSame(store, items);
}

const HandleCase kHandles[] = {
    {"AllNull", 0, 0},
    {"Ascending", 0x55550000a000u, 32},
    {"Descending", 0x55550000a000u, std::uintptr_t(-48)},
    {"AcrossTheTopOfTheAddressSpace", UINTPTR_MAX - 1000, 16},
    {"HugeSteps", 1, std::uintptr_t{1} << 63},
    {"AlternatingAllBits", 0, UINTPTR_MAX},
};

INSTANTIATE_TEST_SUITE_P(Handles, StoredHandles, ::testing::ValuesIn(kHandles),
                         [](const auto& info) { return std::string(info.param.name); });

// Random handles, not one step apart: the widest differences there are.
TEST(ListStore, RandomHandlesComeBack) {
  std::mt19937_64 random(3);
  std::vector<Item> items = editorLines(700, 3);
  for (Item& item : items) item.handle = static_cast<std::uintptr_t>(random());
  ListStore store;
  fill(store, items);
  expectSame(store, items);
}

// Inserts, deletes and handle changes at random places, a mix of line
// texts and other texts, growing the list to thousands of items (blocks
// split) and shrinking it to nothing (blocks merge and empty).
TEST(ListStore, AgreesWithAVectorThroughRandomChanges) {
  std::mt19937 random(4);
  const std::vector<std::string> others = {"", "plain", "12", "007", "x 99999999999999999999 y", "( +0001 )"};
  ListStore store;
  std::vector<Item> expected;
  auto place = [&](std::size_t size) { return std::uniform_int_distribution<std::size_t>(0, size)(random); };
  auto change = [&](int inserts) {
    if (inserts > 0 || expected.empty()) {
      const std::size_t at = place(expected.size());
      const std::string text = random() % 8 ? randomLine(random) : others[random() % others.size()];
      store.insert(static_cast<std::int32_t>(at), text);
      expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), Item{text, 0});
    } else {
      const std::size_t at = place(expected.size() - 1);
      store.erase(static_cast<std::int32_t>(at));
      expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
    }
    if (!expected.empty() && random() % 2) {
      const std::size_t at = place(expected.size() - 1);
      const std::uintptr_t handle = 0x1000 + 16 * (random() % 4096);
      store.setHandle(static_cast<std::int32_t>(at), handle);
      expected[at].handle = handle;
    }
  };
  for (int i = 0; i < 3000; ++i) change(random() % 4 != 0);
  expectSame(store, expected);
  while (!expected.empty()) {
    change(random() % 4 == 0 ? 1 : 0);
    if (expected.size() % 499 == 0) expectSame(store, expected);
  }
  expectSame(store, expected);
  // An emptied store starts afresh.
  store.insert(0, "again 1");
  EXPECT_EQ(store.text(0), "again 1");
}

// Items inserted each at its sorted place land where a stable sort puts
// them, in both orders, across many blocks.
TEST(ListStore, SortedInsertsKeepTheListSortedAcrossBlocks) {
  for (bool ascending : {true, false}) {
    SCOPED_TRACE(ascending ? "ascending" : "descending");
    std::mt19937 random(5);
    ListStore store;
    std::vector<Item> inserted;
    for (std::uintptr_t n = 0; n < 3000; ++n) {
      // Few distinct texts, so that many are equal and the order among
      // equals shows.
      std::string text =
          random() % 3 ? lineText(int(random() % 40), 0, 0, 0, 0, 0) : "z" + std::to_string(random() % 50);
      const std::int32_t at = store.sortedIndex(text, ascending);
      store.insert(at, text);
      store.setHandle(at, n);
      inserted.push_back({text, n});
    }
    std::stable_sort(inserted.begin(), inserted.end(),
                     [&](const Item& a, const Item& b) { return ascending ? a.text < b.text : a.text > b.text; });
    expectSame(store, inserted);
  }
}

// Editor lines with, now and then, a text of another shape or one kept
// raw (no digits, a run too long for 64 bits), so that blocks hold mixed
// items; handles step by 16 bytes with a jump now and then.
std::vector<Item> mixedItems(std::size_t count, std::uint32_t seed) {
  const std::vector<std::string> others = {"", "no digits at all", "( +0001 )", "x 123456789012345678901234 y",
                                           std::string(300, 'w') + "7"};
  std::mt19937 random(seed);
  std::vector<Item> items(count);
  std::uintptr_t handle = 0x55aa00001000u;
  for (Item& item : items) {
    item.text = random() % 10 ? randomLine(random) : others[random() % others.size()];
    handle += random() % 50 ? 16 : 4096 * (random() % 100);
    item.handle = handle;
  }
  return items;
}

std::vector<std::string_view> textsOf(const std::vector<Item>& items, std::size_t from, std::size_t to) {
  std::vector<std::string_view> texts;
  for (std::size_t i = from; i < to; ++i) texts.push_back(items[i].text);
  return texts;
}

struct AppendCase {
  const char* name;
  std::size_t before;  // items inserted one by one first
  std::vector<std::size_t> chunks;
};

void PrintTo(const AppendCase& c, std::ostream* out) { *out << c.name; }

class Append : public ::testing::TestWithParam<AppendCase> {};

// Appending chunks of texts and then giving the new items their handles,
// as the editor fills its list, leaves the store as inserting the items
// one by one does, whether the chunks start in a part-filled block, on a
// block's edge or in an empty store. The handles are read top to bottom
// on their own first, then texts alone, then both side by side.
TEST_P(Append, LeavesWhatInsertingOneByOneLeaves) {
  const AppendCase& c = GetParam();
  std::size_t total = c.before;
  for (std::size_t n : c.chunks) total += n;
  const std::vector<Item> expected = mixedItems(total, 8);
  ListStore store;
  fill(store, std::vector<Item>(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(c.before)));
  std::size_t from = c.before;
  for (std::size_t n : c.chunks) {
    store.append(textsOf(expected, from, from + n));
    ASSERT_EQ(store.count(), static_cast<std::int32_t>(from + n));
    for (std::size_t i = from; i < from + n; ++i) {
      ASSERT_EQ(store.handle(static_cast<std::int32_t>(i)), 0u) << "item " << i << " came with a handle";
      store.setHandle(static_cast<std::int32_t>(i), expected[i].handle);
    }
    from += n;
  }
  for (std::size_t i = 0; i < total; ++i)
    ASSERT_EQ(store.handle(static_cast<std::int32_t>(i)), expected[i].handle) << i;
  for (std::size_t i = 0; i < total; ++i) ASSERT_EQ(store.text(static_cast<std::int32_t>(i)), expected[i].text) << i;
  expectSame(store, expected);
}

const AppendCase kAppends[] = {
    {"IntoAnEmptyStore", 0, {1000}},
    {"AfterAPartFilledBlock", 100, {70000}},
    {"OnBlockEdges", 512, {256, 1, 255, 4096}},
    {"SmallChunks", 3, {1, 2, 3, 500, 7, 0, 260}},
    {"ChunksOfTheEditor",
     0,
     {4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 2000}},
};

INSTANTIATE_TEST_SUITE_P(Chunks, Append, ::testing::ValuesIn(kAppends),
                         [](const auto& info) { return std::string(info.param.name); });

// Handles read and changed on their own open a block without its texts;
// the texts must survive the handles being packed again, and a text
// change in such a block (an insert, a delete, a sorted search) must find
// its texts and keep the handles just set.
TEST(ListStore, HandlesChangedWithoutTextsKeepTheTexts) {
  std::vector<Item> expected = mixedItems(70000, 9);
  ListStore store;
  store.append(textsOf(expected, 0, expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i) store.setHandle(static_cast<std::int32_t>(i), expected[i].handle);
  // From the bottom up this time, and in every third block only.
  for (std::size_t i = expected.size(); i-- > 0;) {
    if (i / 256 % 3 != 0) continue;
    expected[i].handle = ~expected[i].handle;
    store.setHandle(static_cast<std::int32_t>(i), expected[i].handle);
  }
  for (std::size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(store.handle(static_cast<std::int32_t>(i)), expected[i].handle) << i;
  // Each change lands in a block last opened for a handle.
  for (std::size_t at : {std::size_t{30000}, std::size_t{256 * 3 + 1}, std::size_t{0}}) {
    store.setHandle(static_cast<std::int32_t>(at), 0x1234);
    expected[at].handle = 0x1234;
    store.insert(static_cast<std::int32_t>(at), "inserted 42");
    expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), Item{"inserted 42", 0});
    ASSERT_EQ(store.handle(static_cast<std::int32_t>(at + 2)), expected[at + 2].handle);
    store.erase(static_cast<std::int32_t>(at + 2));
    expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at + 2));
  }
  expectSame(store, expected);
}

// A sorted search that meets the block opened for handles alone reads that
// block's texts as they are.
TEST(ListStore, SortedSearchFindsTextsOfABlockOpenedForHandles) {
  std::vector<std::string> sorted;
  for (int i = 0; i < 2000; ++i) sorted.push_back(lineText(i, 0, 0, 0, 0, 0));
  std::sort(sorted.begin(), sorted.end());
  ListStore store;
  const std::vector<std::string_view> views(sorted.begin(), sorted.end());
  store.append(views);
  for (std::int32_t probe : {0, 700, 1999}) {
    store.setHandle(probe, 1);
    EXPECT_EQ(store.sortedIndex(sorted[static_cast<std::size_t>(probe)], true), probe + 1);
    EXPECT_EQ(store.handle(probe), 1u);
  }
}

TEST(ListStore, ClearEmptiesAndTheStoreIsUsableAgain) {
  ListStore store;
  fill(store, editorLines(1000, 6));
  store.clear();
  EXPECT_EQ(store.count(), 0);
  const std::vector<Item> again = editorLines(300, 7);
  fill(store, again);
  expectSame(store, again);
}

}  // namespace
