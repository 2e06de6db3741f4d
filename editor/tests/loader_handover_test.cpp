// The loader thread's hand-over to the main thread, under ThreadSanitizer.
//
// The loader runs for real (the object-file reader, the fit to the pane,
// the copy); the desktop calls it makes are replaced by plain fakes here, so
// that ThreadSanitizer sees only this program's threads and memory, not
// Qt's uninstrumented ones. The main thread behaves as the editor's does:
// it paints (reads the axes) whenever busy reads clear, and takes the
// window rectangle, the axes and the distance once WM_LOADERDONE arrives.
// A missing or misplaced ordering shows as a data race report.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "editor/editor_state.h"
#include "platform/dos.h"
#include "platform/profile.h"

namespace {

std::mutex queueMutex;
std::deque<QMSG> queue;

constexpr LONG kSavedRect[4] = {10, 20, 700, 500};
constexpr RECTL kPane{0, 0, 434, 286};
std::atomic<int> spinButtonsSetUp{0};

}  // namespace

// ---- The desktop calls of the loader, faked ----

HAB WinInitialize(ULONG) { return 7; }
BOOL WinTerminate(HAB) { return TRUE; }
HMQ WinCreateMsgQueue(HAB, LONG) { return 8; }
BOOL WinDestroyMsgQueue(HMQ) { return TRUE; }
HAB WinQueryAnchorBlock(HWND) { return 7; }
HINI PrfOpenProfile(HAB, const char*) { return 9; }
BOOL PrfQueryProfileData(HINI, const char*, const char*, void* buffer, ULONG* size) {
  std::memcpy(buffer, kSavedRect, std::min<ULONG>(*size, sizeof kSavedRect));
  return TRUE;
}
BOOL PrfCloseProfile(HINI) { return TRUE; }
BOOL WinQueryWindowRect(HWND, RECTL* rect) {
  *rect = kPane;
  return TRUE;
}
void setupSpinButtons(HWND, EditorState*) { spinButtonsSetUp.fetch_add(1); }
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  std::lock_guard lock(queueMutex);
  queue.push_back(QMSG{hwnd, msg, mp1, mp2, 0, {0, 0}, 0});
  return TRUE;
}
APIRET DosCreateThread(TID* tid, PFNTHREAD proc, std::uintptr_t arg, ULONG, ULONG) {
  std::thread(proc, arg).detach();
  *tid = 1;
  return 0;
}

namespace {

// What a paint reads of the loader's results, summed so that every read
// counts.
long paintOnce(const EditorState* state) {
  if (std::atomic_ref<const LONG>(state->busy).load(std::memory_order_acquire)) return 0;
  long sum = state->viewDistance;
  for (const WireLine* line = state->axesDisplay->head; line; line = line->next) sum += line->line.x1;
  for (const WireLine* line = state->axesModel.head; line; line = line->next) sum += line->line.y2;
  return sum;
}

TEST(LoaderHandOver, ResultsAreReadOnlyAfterTheLoaderPublishedThem) {
  // The loader reads praxolin.dat from the current folder: a copy, in a
  // scratch folder, never the checkout's.
  const std::string previous = std::filesystem::current_path();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("loader-handover-" + std::to_string(getpid()));
  std::filesystem::create_directory(folder);
  std::filesystem::copy_file(SOURCE_DIR "/data/praxolin.dat", folder / "praxolin.dat");
  std::filesystem::current_path(folder);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    auto* state = new EditorState();
    state->dialogWindow = 100;
    state->previewWindow = 101;
    std::atomic_ref<LONG>(state->busy).store(1, std::memory_order_release);
    TID tid = 0;
    DosCreateThread(&tid, loaderThread, reinterpret_cast<std::uintptr_t>(state), 0, 8192);

    QMSG message{};
    long painted = 0;
    for (;;) {
      std::unique_lock lock(queueMutex);
      if (!queue.empty()) {
        message = queue.front();
        queue.pop_front();
        break;
      }
      lock.unlock();
      painted += paintOnce(state);  // the editor paints while it waits
    }
    ASSERT_EQ(message.msg, WM_LOADERDONE);
    EXPECT_EQ(message.hwnd, 100u);
    EXPECT_EQ(LONGFROMMP(message.mp1), 1);
    EXPECT_EQ(std::vector<LONG>(state->windowRect, state->windowRect + 4),
              std::vector<LONG>(kSavedRect, kSavedRect + 4));
    EXPECT_EQ(state->viewDistance, 3 * 434);
    EXPECT_EQ(state->axesModel.lineCount, 15);
    EXPECT_NE(paintOnce(state), 0);
    (void)painted;
    freeObject(&state->axesDisplay);
    freeLines(&state->axesModel);
    delete state;
  }
  EXPECT_EQ(spinButtonsSetUp.load(), 20);
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
}

}  // namespace
