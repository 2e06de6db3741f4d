// praxolin-lock in a real X server with a window manager, attacked the way
// other X clients and a person at the keyboard can: grabs, keys, raising,
// unmapping, closing, the profile changed underneath, the starter gone.
// GoogleTest before Xlib, whose macros (None, Bool) its headers would trip on.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop_profile.h"
#include "tests/support/deadline.h"
#include "tests/support/peer_process.h"
#include "tests/support/run_as_nobody.h"
#include "tests/support/x_probe.h"
#include "tests/support/x_session.h"

namespace {

std::string privateFolder(const std::string& path) {
  mkdir(path.c_str(), 0700);
  return path;
}

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr const char* kPassword = "correct horse";
// What the lock gets to undo what another client did to it.
constexpr milliseconds kUndoWithin{500};

// The hash as praxolin-desktop-password makes it; each password is hashed
// once, since the real cost is the point.
std::string hashOf(const std::string& password, unsigned long long ops = kLockupHashOpsLimit,
                   std::size_t memory = kLockupHashMemLimit) {
  static std::map<std::string, std::string> made;
  const std::string key = password + "/" + std::to_string(ops) + "/" + std::to_string(memory);
  if (auto found = made.find(key); found != made.end()) return found->second;
  char hash[crypto_pwhash_STRBYTES];
  if (sodium_init() < 0 || crypto_pwhash_str(hash, password.data(), password.size(), ops, memory) != 0) return "";
  return made[key] = hash;
}

void writeProfile(const std::string& path, const std::string& hash) {
  unlink(path.c_str());
  std::ofstream(path) << "[Lockup]\nPassword=" << hash << "\n";
  chmod(path.c_str(), 0600);
}

// praxolin-lock started the way the layer starts it, with the other end of
// its channel here; or, with `channel` false, the way a person does.
class LockProcess {
 public:
  explicit LockProcess(bool channel = true) {
    int ends[2] = {-1, -1};
    if (channel && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::vector<std::string> args = {LOCK_PROGRAM_PATH};
    if (channel) {
      posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
      args.push_back("--channel");
      args.push_back("3");
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = currentEnvironment();
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (channel) {
      close(ends[1]);
      channel_ = ends[0];
    }
  }
  ~LockProcess() {
    closeChannel();
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // One line from the lock, "" at the end, "(nothing)" after kPeerPatience.
  std::string line() {
    std::string text;
    char c = 0;
    const Deadline deadline = deadlineFromNow();
    for (;;) {
      ssize_t got = readBefore(channel_, &c, 1, deadline);
      if (got < 0) return "(nothing after " + text + ")";
      if (got == 0 || c == '\n') return text;
      text += c;
    }
  }
  void send(const std::string& text) {
    const std::string line = text + "\n";
    ASSERT_EQ(write(channel_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  }
  void closeChannel() {
    if (channel_ >= 0) close(channel_);
    channel_ = -1;
  }
  // The exit status, or -1 when it has not ended by the deadline.
  int exitStatus() {
    int status = 0;
    if (pid_ <= 0 || !waitBefore(pid_, &status, deadlineFromNow())) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool running() const { return pid_ > 0 && kill(pid_, 0) == 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = -1;
  int channel_ = -1;
};

// A managed red window of another client, mapped and raised.
Window putUpRedWindow(Display* display) {
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 800, 600, 0, 0, 0xFF0000);
  XMapRaised(display, window);
  XSync(display, False);
  return window;
}

// Types `text` (and `keys`, xdotool key names) as a person would.
void typeText(const std::string& text) { ASSERT_EQ(runX({"xdotool", "type", "--delay", "20", text}), 0); }
void pressKeys(const std::string& keys) { ASSERT_EQ(runX({"xdotool", "key", keys}), 0); }

class LockScreen : public ::testing::Test {
 protected:
  ScratchFolder folder;
  // The profile's folder must be the user's own and private; the scratch
  // folder is open to all.
  std::string profileFolder = privateFolder(folder.file("config"));
  std::string profile = profileFolder + "/desktop.ini";
  XClient client;

  void SetUp() override {
    ASSERT_NE(client.display, nullptr);
    setenv("PRAXOLIN_DESKTOP_PROFILE", profile.c_str(), 1);
    writeProfile(profile, hashOf(kPassword));
  }
  void TearDown() override { unsetenv("PRAXOLIN_DESKTOP_PROFILE"); }

  // Starts a lock and waits until it says it is up.
  std::unique_ptr<LockProcess> lock() {
    auto process = std::make_unique<LockProcess>();
    const std::string first = process->line();
    EXPECT_EQ(first.rfind("locked 0x", 0), 0u) << first;
    return process;
  }
};

// Rows: what another client or a person at the keyboard does to a lock;
// after each the lock still holds: on top, both grabs held, nothing of
// another window on the screen, and only the password takes it away.
TEST_F(LockScreen, HoldsAgainstOtherClientsAndTheKeyboard) {
  struct Case {
    const char* name;
    std::function<void(LockProcess&)> attack;
  } cases[] = {
      {"Alt+Tab", [](LockProcess&) { pressKeys("alt+Tab"); }},
      {"Alt+F4", [](LockProcess&) { pressKeys("alt+F4"); }},
      {"WM_DELETE_WINDOW sent to it",
       [this](LockProcess&) {
         XEvent message{};
         message.xclient.type = ClientMessage;
         message.xclient.window = lockWindow(client.display);
         message.xclient.message_type = XInternAtom(client.display, "WM_PROTOCOLS", False);
         message.xclient.format = 32;
         message.xclient.data.l[0] = static_cast<long>(XInternAtom(client.display, "WM_DELETE_WINDOW", False));
         message.xclient.data.l[1] = CurrentTime;
         XSendEvent(client.display, message.xclient.window, False, NoEventMask, &message);
         XSync(client.display, False);
       }},
      {"xdotool windowunmap",
       [this](LockProcess&) {
         ASSERT_EQ(runX({"xdotool", "windowunmap", std::to_string(lockWindow(client.display))}), 0);
       }},
      {"unmapped by another client",
       [this](LockProcess&) {
         XUnmapWindow(client.display, lockWindow(client.display));
         XSync(client.display, False);
       }},
      {"another window raised above it", [this](LockProcess&) { putUpRedWindow(client.display); }},
      {"another window lowered it",
       [this](LockProcess&) {
         putUpRedWindow(client.display);
         XLowerWindow(client.display, lockWindow(client.display));
         XSync(client.display, False);
       }},
      {"the starter closed the channel", [](LockProcess& lock) { lock.closeChannel(); }},
      {"a made-up ConfigureNotify says the root shrank",
       [this](LockProcess&) {
         XEvent event{};
         event.xconfigure.type = ConfigureNotify;
         event.xconfigure.event = client.root();
         event.xconfigure.window = client.root();
         event.xconfigure.width = 10;
         event.xconfigure.height = 10;
         XSendEvent(client.display, client.root(), False, StructureNotifyMask, &event);
         putUpRedWindow(client.display);
         XSync(client.display, False);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto process = lock();
    c.attack(*process);
    EXPECT_TRUE(becomes([&] { return lockOnTop(client.display) && !redOnScreen(client.display); }, kUndoWithin))
        << "the lock is on top again, and only the lock screen shows";
    EXPECT_FALSE(keyboardGrabbable(client.display)) << "another client's keyboard grab fails";
    EXPECT_FALSE(pointerGrabbable(client.display)) << "another client's pointer grab fails";
    EXPECT_TRUE(process->running());
    typeText(kPassword);
    pressKeys("Return");
    EXPECT_EQ(process->exitStatus(), 0) << "the password at the prompt still unlocks";
    EXPECT_EQ(lockWindow(client.display), 0u) << "nothing is left";
    EXPECT_TRUE(keyboardGrabbable(client.display));
    // Red windows of this row go before the next.
    XCloseDisplay(client.display);
    client.display = XOpenDisplay(nullptr);
  }
}

// Keys typed while locked reach no other window, even the one that had the
// focus before.
TEST_F(LockScreen, TypedTextReachesNoOtherWindow) {
  Window recorder = XCreateSimpleWindow(client.display, client.root(), 0, 0, 200, 200, 0, 0, 0);
  XSelectInput(client.display, recorder, KeyPressMask | KeyReleaseMask);
  XMapRaised(client.display, recorder);
  XSync(client.display, False);
  ASSERT_TRUE(becomes(
      [&] {
        XWindowAttributes a{};
        return XGetWindowAttributes(client.display, recorder, &a) && a.map_state == IsViewable;
      },
      milliseconds(2000)));
  XSetInputFocus(client.display, recorder, RevertToParent, CurrentTime);
  XSync(client.display, False);
  pressKeys("x");
  XSync(client.display, False);
  ASSERT_TRUE(becomes([&] { return XPending(client.display) > 0; }, milliseconds(2000)))
      << "the recorder hears keys before the lock";
  XEvent drained;
  while (XPending(client.display) > 0) XNextEvent(client.display, &drained);

  auto process = lock();
  typeText("secret words");
  pressKeys("alt+F4");
  pressKeys("Return");
  std::this_thread::sleep_for(milliseconds(300));
  XSync(client.display, False);
  EXPECT_EQ(XPending(client.display), 0) << "a key reached the window below the lock";
  EXPECT_TRUE(process->running());
}

// Another client's grab at lock time: the lock gives up after about a
// second, says so, and leaves nothing behind.
TEST_F(LockScreen, GrabHeldElsewhereLeavesNothing) {
  struct Case {
    const char* name;
    bool keyboard;
  } cases[] = {{"keyboard grabbed", true}, {"pointer grabbed", false}};
  for (const Case& c : cases) {
    XClient holder;
    const int grabbed =
        c.keyboard ? XGrabKeyboard(holder.display, holder.root(), False, GrabModeAsync, GrabModeAsync, CurrentTime)
                   : XGrabPointer(holder.display, holder.root(), False, ButtonPressMask, GrabModeAsync, GrabModeAsync,
                                  None, None, CurrentTime);
    ASSERT_EQ(grabbed, GrabSuccess) << c.name;
    XSync(holder.display, False);
    const auto start = Clock::now();
    LockProcess process;
    EXPECT_EQ(process.line().rfind("cannot grab", 0), 0u) << c.name;
    EXPECT_EQ(process.exitStatus(), 3) << c.name;
    EXPECT_GE(Clock::now() - start, milliseconds(900)) << c.name << ": it waited the grab out for a while";
    EXPECT_EQ(lockWindow(client.display), 0u) << c.name;
    XCloseDisplay(holder.display);
    holder.display = nullptr;
    EXPECT_TRUE(becomes([&] { return keyboardGrabbable(client.display) && pointerGrabbable(client.display); },
                        milliseconds(2000)))
        << c.name << ": the lock took no grab with it";
  }
}

// The prompt: Escape clears what was typed; the right password unlocks.
TEST_F(LockScreen, PromptUnlocksWithThePassword) {
  auto process = lock();
  pressKeys("shift");
  typeText("wrong start");
  pressKeys("Escape");
  typeText(kPassword);
  pressKeys("Return");
  EXPECT_EQ(process->line(), "") << "the channel ends with no answer to a request that was not made";
  EXPECT_EQ(process->exitStatus(), 0);
  EXPECT_EQ(lockWindow(client.display), 0u);
}

// A person runs the lock with no arguments: it locks at once.
TEST_F(LockScreen, PersonLocksWithoutArguments) {
  LockProcess process(false);
  EXPECT_TRUE(becomes([&] { return lockOnTop(client.display); }, milliseconds(5000)));
  EXPECT_FALSE(keyboardGrabbable(client.display));
  typeText(kPassword);
  pressKeys("Return");
  EXPECT_EQ(process.exitStatus(), 0);
}

// Wrong passwords are answered later and later, from the prompt and the
// channel alike; no attempt is taken meanwhile.
TEST_F(LockScreen, WrongPasswordsAreDelayed) {
  auto process = lock();
  for (milliseconds delay : {milliseconds(1000), milliseconds(2000)}) {
    const auto start = Clock::now();
    process->send("unlock guess");
    EXPECT_EQ(process->line(), "refused");
    EXPECT_GE(Clock::now() - start, delay);
  }
  typeText("guess");
  pressKeys("Return");
  // The third failure waits 4 s; the right password sent meanwhile is only
  // looked at after it.
  const auto start = Clock::now();
  std::this_thread::sleep_for(milliseconds(300));
  process->send(std::string("unlock ") + kPassword);
  EXPECT_EQ(process->line(), "unlocked");
  EXPECT_GE(Clock::now() - start, milliseconds(3500));
  EXPECT_EQ(process->exitStatus(), 0);
}

// The hash is read once, at lock time: what happens to the profile after
// that changes nothing.
TEST_F(LockScreen, ProfileChangesDuringTheLockChangeNothing) {
  struct Case {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"swapped for a link to another password",
       [this] {
         const std::string other = folder.file("other.ini");
         writeProfile(other, hashOf("other"));
         unlink(profile.c_str());
         ASSERT_EQ(symlink(other.c_str(), profile.c_str()), 0);
       }},
      {"moved away", [this] { ASSERT_EQ(rename(profile.c_str(), folder.file("moved.ini").c_str()), 0); }},
      {"given a costly hash",
       [this] { writeProfile(profile, hashOf(kPassword, kLockupHashOpsLimit + 1, kLockupHashMemLimit)); }},
      {"given the hash of another password", [this] { writeProfile(profile, hashOf("other")); }},
  };
  for (const Case& c : cases) {
    writeProfile(profile, hashOf(kPassword));
    auto process = lock();
    c.change();
    process->send("unlock other");
    EXPECT_EQ(process->line(), "refused") << c.name;
    process->send(std::string("unlock ") + kPassword);
    EXPECT_EQ(process->line(), "unlocked") << c.name;
    EXPECT_EQ(process->exitStatus(), 0) << c.name;
    unlink(profile.c_str());
  }
}

// Rows: a profile that gives no usable password. The lock refuses to start,
// with no window and no grab, rather than lock its user out or let a file
// make each check take minutes.
TEST_F(LockScreen, RefusesAnUnusablePassword) {
  struct Case {
    const char* name;
    std::string hash;  // "" : no profile at all
  } cases[] = {
      {"no profile", ""},
      {"a costly hash", hashOf(kPassword, kLockupHashOpsLimit + 1, kLockupHashMemLimit)},
      {"a hash that needs much memory", hashOf(kPassword, kLockupHashOpsLimit, kLockupHashMemLimit * 2)},
      {"a cheap hash", hashOf(kPassword, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN)},
      {"the hash of the empty password", hashOf("")},
  };
  for (const Case& c : cases) {
    unlink(profile.c_str());
    if (!c.hash.empty()) writeProfile(profile, c.hash);
    LockProcess process;
    EXPECT_EQ(process.line().rfind("cannot ", 0), 0u) << c.name;
    EXPECT_EQ(process.exitStatus(), 4) << c.name;
    EXPECT_EQ(lockWindow(client.display), 0u) << c.name;
    EXPECT_TRUE(keyboardGrabbable(client.display)) << c.name;
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new XSession);
  return RUN_ALL_TESTS();
}
