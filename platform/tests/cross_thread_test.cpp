// Sends and posts between threads: served by the owner's WinGetMsg and by
// its modal loops, never hanging on a thread or window that went away.
#include <atomic>
#include <ctime>
#include <future>
#include <thread>

#include "window/queues.h"
#include "platform/tests/window_fixture.h"

namespace testing_windows {
namespace {

constexpr ULONG WM_ASK = WM_USER + 7;    // answered with 42 on the owner's thread
constexpr ULONG WM_DONE = WM_USER + 8;   // ends the test's message loop
constexpr ULONG WM_DESTROYSELF = WM_USER + 9;

std::thread::id askedOn;

MRESULT askingDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_ASK) {
    askedOn = std::this_thread::get_id();
    return MRFROMLONG(42);
  }
  if (msg == WM_DESTROYSELF) {
    WinDestroyWindow(hwnd);
    return MRFROMLONG(5);
  }
  return recordingDialogProc(hwnd, msg, mp1, mp2);
}

// A thread of the layer for the duration of `work`.
template <typename Work>
void asLayerThread(Work work) {
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  work(hab, hmq);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

// Waits until a send addressed to `queue` is pending: the point at which the
// sender is blocked.
void waitForPendingSend(const std::shared_ptr<pmwin::MessageQueue>& queue) {
  std::unique_lock lock(queue->mutex);
  queue->wakeup.wait(lock, [&] { return !queue->sends.empty(); });
}

class CrossThreadTest : public WindowTest {};

TEST_F(CrossThreadTest, SendFromPlainThreadIsServedByGetMsgOnOwnerThread) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, askingDialogProc, NULLHANDLE, kDialog, nullptr);
  ASSERT_NE(dialog, NULLHANDLE);
  LONG answer = 0;
  LONG spinValue = 0;
  std::thread sender([&] {
    asLayerThread([&](HAB, HMQ) {
      answer = LONGFROMMR(WinSendMsg(dialog, WM_ASK, nullptr, nullptr));
      // The way a loader thread sets up controls: sent messages, in order.
      WinSendDlgItemMsg(dialog, kSpinA, SPBM_SETLIMITS, MPFROMLONG(1000), MPFROMLONG(-999));
      WinSendDlgItemMsg(dialog, kSpinA, SPBM_SETCURRENTVALUE, MPFROMLONG(-999), nullptr);
      WinSendDlgItemMsg(dialog, kSpinA, SPBM_QUERYVALUE, MPFROMP(&spinValue), MPFROM2SHORT(0, SPBQ_ALWAYSUPDATE));
      WinPostMsg(dialog, WM_DONE, nullptr, nullptr);
    });
  });
  QMSG qmsg{};
  while (WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0) && qmsg.msg != WM_DONE) WinDispatchMsg(hab_, &qmsg);
  sender.join();
  EXPECT_EQ(qmsg.msg, WM_DONE);
  EXPECT_EQ(answer, 42);
  EXPECT_EQ(askedOn, std::this_thread::get_id());
  EXPECT_EQ(spinValue, -999);
}

std::thread modalHelper;
LONG modalAnswer = 0;

MRESULT modalDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    // While the dialog runs modal, another thread asks it something and
    // then presses its OK through a send.
    modalHelper = std::thread([hwnd] {
      asLayerThread([&](HAB, HMQ) {
        modalAnswer = LONGFROMMR(WinSendMsg(hwnd, WM_ASK, nullptr, nullptr));
        WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      });
    });
    return MRFROMLONG(FALSE);
  }
  return askingDialogProc(hwnd, msg, mp1, mp2);
}

TEST_F(CrossThreadTest, SendIsServedWhileOwnerSitsInModalDialog) {
  const ULONG result = WinDlgBox(HWND_DESKTOP, NULLHANDLE, modalDialogProc, NULLHANDLE, kDialog, nullptr);
  modalHelper.join();
  EXPECT_EQ(result, DID_OK);
  EXPECT_EQ(modalAnswer, 42);
  EXPECT_EQ(askedOn, std::this_thread::get_id());
}

TEST_F(CrossThreadTest, SendToThreadThatHasEndedReturnsZero) {
  HWND orphan = NULLHANDLE;
  std::thread owner([&] {
    asLayerThread([&](HAB, HMQ) { orphan = pmwin::createObjectWindow(askingDialogProc, 1); });
  });
  owner.join();
  ASSERT_NE(orphan, NULLHANDLE);
  EXPECT_EQ(WinSendMsg(orphan, WM_ASK, nullptr, nullptr), nullptr);
  EXPECT_FALSE(WinPostMsg(orphan, WM_ASK, nullptr, nullptr));
}

TEST_F(CrossThreadTest, SendToThreadThatEndsWithoutServingItReturnsZero) {
  std::promise<HWND> created;
  std::thread owner([&] {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    created.set_value(pmwin::createObjectWindow(askingDialogProc, 1));
    // Ends as soon as someone waits on it, without taking any message.
    waitForPendingSend(pmwin::findQueue(hmq));
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  });
  HWND hwnd = created.get_future().get();
  EXPECT_EQ(WinSendMsg(hwnd, WM_ASK, nullptr, nullptr), nullptr);
  owner.join();
}

TEST_F(CrossThreadTest, ThreadsSendingToEachOtherDoNotDeadlock) {
  // The main thread sends to a window of the helper thread; while handling
  // it, the helper sends back to the main thread's dialog, which the main
  // thread serves while it waits for its own answer.
  static HWND mainDialog;
  mainDialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, askingDialogProc, NULLHANDLE, kDialog, nullptr);
  std::promise<HWND> created;
  std::atomic<bool> stop{false};
  std::thread helper([&] {
    asLayerThread([&](HAB hab, HMQ) {
      created.set_value(pmwin::createObjectWindow(
          [](HWND, ULONG msg, MPARAM, MPARAM) -> MRESULT {
            if (msg != WM_ASK) return nullptr;
            return MRFROMLONG(LONGFROMMR(WinSendMsg(mainDialog, WM_ASK, nullptr, nullptr)) + 1);
          },
          1));
      QMSG qmsg{};
      while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
      stop = true;
    });
  });
  HWND helperWindow = created.get_future().get();
  EXPECT_EQ(LONGFROMMR(WinSendMsg(helperWindow, WM_ASK, nullptr, nullptr)), 43);
  WinPostMsg(helperWindow, WM_QUIT, nullptr, nullptr);
  helper.join();
  EXPECT_TRUE(stop);
}

TEST_F(CrossThreadTest, SendToWindowDestroyedBeforeOwnerServesItReturnsZero) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, askingDialogProc, NULLHANDLE, kDialog, nullptr);
  askedOn = {};
  MRESULT answer = MRFROMLONG(-1);
  std::thread sender([&] { asLayerThread([&](HAB, HMQ) { answer = WinSendMsg(dialog, WM_ASK, nullptr, nullptr); }); });
  waitForPendingSend(pmwin::guiMailbox());
  WinDestroyWindow(dialog);
  pump();
  sender.join();
  EXPECT_EQ(answer, nullptr);
  EXPECT_EQ(askedOn, std::thread::id());
}

TEST_F(CrossThreadTest, PostQueueMessageArrivesWithoutWindow) {
  std::thread poster([hmq = hmq_] {
    asLayerThread([&](HAB, HMQ) { WinPostQueueMsg(hmq, WM_USER + 1, MPFROMLONG(1), nullptr); });
  });
  QMSG qmsg{};
  ASSERT_TRUE(WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0));
  poster.join();
  EXPECT_EQ(qmsg.hwnd, NULLHANDLE);
  EXPECT_EQ(qmsg.msg, WM_USER + 1);
  EXPECT_EQ(LONGFROMMP(qmsg.mp1), 1);
}

TEST_F(CrossThreadTest, WmQuitEndsGetMsg) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, askingDialogProc, NULLHANDLE, kDialog, nullptr);
  WinPostMsg(dialog, WM_USER + 2, nullptr, nullptr);
  WinPostMsg(dialog, WM_QUIT, nullptr, nullptr);
  QMSG qmsg{};
  EXPECT_TRUE(WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0));
  EXPECT_EQ(qmsg.msg, WM_USER + 2);
  EXPECT_FALSE(WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0));
  EXPECT_EQ(qmsg.msg, WM_QUIT);
}

TEST_F(CrossThreadTest, GetMsgWithFilterWaitsWithoutSpinningOverOtherMessages) {
  // The owner waits for a message to one window while another window's
  // message sits in its queue: it must sleep, not poll, until the right
  // message comes.
  std::promise<std::pair<HWND, HWND>> created;
  std::promise<void> waiting;
  double cpuMs = -1;
  ULONG got = 0;
  std::thread owner([&] {
    asLayerThread([&](HAB hab, HMQ) {
      HWND wanted = pmwin::createObjectWindow(nullptr, 1);
      HWND other = pmwin::createObjectWindow(nullptr, 2);
      WinPostMsg(other, WM_USER + 3, nullptr, nullptr);
      created.set_value({wanted, other});
      timespec before{}, after{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
      QMSG qmsg{};
      WinGetMsg(hab, &qmsg, wanted, 0, 0);
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
      got = qmsg.msg;
      cpuMs = (after.tv_sec - before.tv_sec) * 1e3 + (after.tv_nsec - before.tv_nsec) / 1e6;
    });
  });
  auto [wanted, other] = created.get_future().get();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  WinPostMsg(wanted, WM_USER + 4, nullptr, nullptr);
  owner.join();
  EXPECT_EQ(got, WM_USER + 4);
  EXPECT_LT(cpuMs, 100.0) << "the owner polled its queue while waiting";
}

constexpr ULONG WM_RETIREANDWAIT = WM_USER + 10;
QPointer<QWidget> retiredFrame;
bool frameKeptWhileProcRuns = false;

// Destroys the window in mp1, then lets another thread of the layer start
// and end while this procedure is still running on the GUI thread.
MRESULT retireAndWaitProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_RETIREANDWAIT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  WinDestroyWindow(HWNDFROMMP(mp1));
  std::thread other([] {
    asLayerThread([](HAB hab, HMQ hmq) {
      QMSG qmsg{};
      WinPostQueueMsg(hmq, WM_USER + 11, nullptr, nullptr);
      WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0);
    });
  });
  other.join();
  frameKeptWhileProcRuns = !retiredFrame.isNull();
  return nullptr;
}

TEST_F(CrossThreadTest, OtherThreadsNeverDeleteWidgetsOfTheGuiThread) {
  HWND victim = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, recordingDialogProc, NULLHANDLE, kDialog, nullptr);
  retiredFrame = widgetOf(victim);
  ASSERT_FALSE(retiredFrame.isNull());
  HWND host = pmwin::createObjectWindow(retireAndWaitProc, 1);
  frameKeptWhileProcRuns = false;
  WinSendMsg(host, WM_RETIREANDWAIT, MPFROMHWND(victim), nullptr);
  // Widgets are deleted on the GUI thread, once no procedure runs there.
  EXPECT_TRUE(frameKeptWhileProcRuns);
  pmwin::deleteRetiredWidgets();
  EXPECT_TRUE(retiredFrame.isNull());
  WinDestroyWindow(host);
}

// ---- Destroyed windows ----

TEST_F(WindowTest, MessagesToDestroyedWindowAreDropped) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, askingDialogProc, NULLHANDLE, kDialog, nullptr);
  HWND spin = WinWindowFromID(dialog, kSpinA);
  WinPostMsg(dialog, WM_ASK, nullptr, nullptr);  // queued before the window goes
  ASSERT_TRUE(WinDestroyWindow(dialog));
  askedOn = {};
  trace().clear();
  EXPECT_EQ(WinSendMsg(dialog, WM_ASK, nullptr, nullptr), nullptr);
  EXPECT_EQ(WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(3), nullptr), nullptr);
  EXPECT_FALSE(WinPostMsg(dialog, WM_ASK, nullptr, nullptr));
  EXPECT_EQ(WinWindowFromID(dialog, kSpinA), NULLHANDLE);
  pump();
  EXPECT_EQ(askedOn, std::thread::id());
  EXPECT_TRUE(trace().empty());
}

TEST_F(WindowTest, WindowDestroyedDuringItsOwnSendIsNotTouched) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, NULLHANDLE, askingDialogProc, NULLHANDLE, kDialog, nullptr);
  trace().clear();
  EXPECT_EQ(LONGFROMMR(WinSendMsg(dialog, WM_DESTROYSELF, nullptr, nullptr)), 5);
  EXPECT_EQ(trace(), std::vector<std::string>{"WM_DESTROY"});
  EXPECT_FALSE(WinIsWindow(hab_, dialog));
  pump();
}

}  // namespace
}  // namespace testing_windows
