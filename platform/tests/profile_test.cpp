// Profiles: values survive a round trip through the file, the buffer size is
// respected, and a file that cannot be used is refused before anything is
// written to it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "platform/profile.h"
#include "tests/support/run_as_nobody.h"

namespace {

// Writes values or plants prepared bytes in a profile inside a scratch folder, then checks what
// the profile calls return and what they leave alone. The size argument of a query works both
// ways: it brings the buffer's length and takes back the number of bytes copied. Buffers are
// filled with a marker byte beforehand wherever untouched bytes matter. The location test changes
// the current folder and the environment of the whole process, so it puts both back before it
// checks its results. The permission test does its opening through runAsNobody, because root is
// not held back by file modes.
constexpr std::array<unsigned char, 16> kWindowPos = {0x10, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff,
                                                       0x00, 0x0a, 0x0d, 0x00, 0x5b, 0x5d, 0x3d, 0x40};

// Replaces any earlier content. Binary mode and the explicit length let zero bytes and line ends
// through unchanged, and the stream closes on return, so the bytes are in the file before it is
// opened as a profile.
void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(Profile, BinaryValueSurvivesCloseAndReopen) {
  ScratchFolder folder;
  std::string path = folder.file("saver.ini");
  HINI writer = PrfOpenProfile(0, path.c_str());
  ASSERT_NE(writer, NULLHANDLE);
  ASSERT_EQ(PrfWriteProfileData(writer, "PRAXOLIN", "WindowPos", kWindowPos.data(), kWindowPos.size()), TRUE);
  // Closed before the file is opened again, so the value read below has to come from the file and
  // not from the writer's handle.
  ASSERT_EQ(PrfCloseProfile(writer), TRUE);

  HINI reader = PrfOpenProfile(0, path.c_str());
  ASSERT_NE(reader, NULLHANDLE);
  std::array<unsigned char, 16> read{};
  // Goes in as the room in the buffer and comes back as the length of the value.
  ULONG size = read.size();
  EXPECT_EQ(PrfQueryProfileData(reader, "PRAXOLIN", "WindowPos", read.data(), &size), TRUE);
  EXPECT_EQ(size, 16u);
  EXPECT_EQ(read, kWindowPos);
  PrfCloseProfile(reader);
}

// Where a profile named without a folder is kept: the current folder when it
// holds that file already, otherwise the user's configuration folder, made
// private when it is missing. Paths in the rows are relative to a scratch
// folder that is the current folder, HOME, and (when set) XDG_CONFIG_HOME's
// parent.
struct LocationCase {
  const char* name;
  bool inCurrentFolder;    // saver.ini exists in the current folder beforehand
  const char* configHome;  // XDG_CONFIG_HOME below the scratch folder; null: unset; "": set to a relative name
  const char* opened;      // the name handed to PrfOpenProfile
  const char* expected;    // where the value lands
  const char* madePrivate; // a folder the open made, which must be 0700; null: none
};

class ProfileLocation : public testing::TestWithParam<LocationCase> {};

TEST_P(ProfileLocation, KeepsTheFileWhereTheRuleSays) {
  const LocationCase& c = GetParam();
  ScratchFolder folder;
  char previous[4096];
  // The current folder belongs to the process, so it is remembered here and restored for the tests
  // that follow.
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  const char* oldHome = getenv("HOME");
  // Copied at once, because the pointer from getenv need not stay valid after setenv.
  const std::string savedHome = oldHome ? oldHome : "";
  const char* oldConfig = getenv("XDG_CONFIG_HOME");
  // The optional keeps "not set" apart from "set to nothing", so the variable can be removed again
  // if it was not there.
  const std::optional<std::string> savedConfig = oldConfig ? std::optional<std::string>(oldConfig) : std::nullopt;

  // The current folder is "work", one level below the folder used as HOME, so a file kept in one
  // place cannot be mistaken for a file in the other.
  ASSERT_EQ(mkdir(folder.file("work").c_str(), 0755), 0);
  // An empty file is enough, as its presence alone decides the location. The size check further
  // down then shows that the value was written into it.
  if (c.inCurrentFolder) writeFile(folder.file("work/saver.ini"), "");
  setenv("HOME", folder.path().c_str(), 1);
  if (c.configHome == nullptr) {
    unsetenv("XDG_CONFIG_HOME");
  } else if (c.configHome[0] == '\0') {
    // A relative folder is not valid in this variable; the row expects the location below HOME, as
    // if it were unset.
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
  } else {
    setenv("XDG_CONFIG_HOME", folder.file(c.configHome).c_str(), 1);
  }
  // Has to precede the open, which looks for a name without a folder in the current one.
  ASSERT_EQ(chdir(folder.file("work").c_str()), 0);
  HINI hini = PrfOpenProfile(0, c.opened);
  // A refused open only makes this false; the failure is reported after the folder and environment
  // are restored.
  const bool written = hini != NULLHANDLE && PrfWriteProfileData(hini, "A", "K", "xyz", 3) == TRUE;
  PrfCloseProfile(hini);
  // Restored before the checks on the result, since a failed ASSERT there leaves the test at once.
  ASSERT_EQ(chdir(previous), 0);
  setenv("HOME", savedHome.c_str(), 1);
  if (savedConfig) {
    setenv("XDG_CONFIG_HOME", savedConfig->c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }

  EXPECT_TRUE(written) << c.name;
  struct stat info {};
  ASSERT_EQ(stat(folder.file(c.expected).c_str(), &info), 0) << c.name << ": nothing at " << c.expected;
  // Presence alone would prove nothing in the row that starts with an empty file.
  EXPECT_GT(info.st_size, 0) << c.name;
  if (c.madePrivate) {
    ASSERT_EQ(stat(folder.file(c.madePrivate).c_str(), &info), 0) << c.name;
    // The mask keeps the permission bits and drops the file type, which st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << c.name << ": " << c.madePrivate;
  }
  // In rows that expect another place, the current folder must not have received a copy.
  if (std::string(c.expected) != "work/saver.ini") {
    EXPECT_NE(stat(folder.file("work/saver.ini").c_str(), &info), 0) << c.name << ": written in the current folder too";
  }
}

// Two rows check a parent and not the innermost folder: "deep/cfg" and ".config" are made on the
// way to "praxolin" and must be private as well.
INSTANTIATE_TEST_SUITE_P(
    Rules, ProfileLocation,
    testing::Values(
        LocationCase{"PresentInTheCurrentFolder", true, "cfg", "saver.ini", "work/saver.ini", nullptr},
        LocationCase{"AbsentGoesToTheConfigHome", false, "cfg", "saver.ini", "cfg/praxolin/saver.ini",
                     "cfg/praxolin"},
        LocationCase{"MissingConfigFoldersAreMadePrivate", false, "deep/cfg", "saver.ini",
                     "deep/cfg/praxolin/saver.ini", "deep/cfg"},
        LocationCase{"WithoutConfigHomeGoesBelowHome", false, nullptr, "saver.ini", ".config/praxolin/saver.ini",
                     ".config/praxolin"},
        LocationCase{"RelativeConfigHomeIsIgnored", false, "", "saver.ini", ".config/praxolin/saver.ini",
                     ".config"},
        LocationCase{"ANameWithAFolderIsTakenAsItIs", false, "cfg", "./saver.ini", "work/saver.ini", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Profile, MissingKeyLeavesBufferAndSizeUntouched) {
  ScratchFolder folder;
  HINI hini = PrfOpenProfile(0, folder.file("p.ini").c_str());
  ASSERT_NE(hini, NULLHANDLE);
  // This value makes PRAXOLIN a known application and gives the last two rows a key that exists,
  // but under a different application.
  ASSERT_EQ(PrfWriteProfileData(hini, "PRAXOLIN", "Other", "abc", 3), TRUE);
  struct Case {
    const char* name;
    const char* app;
    const char* key;
  } cases[] = {
      {"unknown key in known application", "PRAXOLIN", "WindowPos"},
      {"unknown application", "NOBODY", "Other"},
      {"key of another application", "OTHERAPP", "Other"},
  };
  for (const Case& c : cases) {
    std::array<unsigned char, 16> buffer;
    buffer.fill(0xAB);
    ULONG size = 16;
    EXPECT_EQ(PrfQueryProfileData(hini, c.app, c.key, buffer.data(), &size), FALSE) << c.name;
    // A failed query leaves the size at 16, so a caller has to go by the return value and not by
    // the size.
    EXPECT_EQ(size, 16u) << c.name;
    for (unsigned char b : buffer) EXPECT_EQ(b, 0xAB) << c.name;
  }
  PrfCloseProfile(hini);
}

TEST(Profile, CopiesAtMostTheBufferSize) {
  ScratchFolder folder;
  HINI hini = PrfOpenProfile(0, folder.file("p.ini").c_str());
  ASSERT_NE(hini, NULLHANDLE);
  ASSERT_EQ(PrfWriteProfileData(hini, "APP", "Long", kWindowPos.data(), kWindowPos.size()), TRUE);
  // The length is given, so the terminating zero of the literal is not part of the value.
  ASSERT_EQ(PrfWriteProfileData(hini, "APP", "Short", "\x01\x02\x03\x04", 4), TRUE);
  // Rows: value, buffer size given, bytes expected to be copied.
  struct Case {
    const char* name;
    const char* key;
    ULONG bufferSize;
    ULONG expectCopied;
  } cases[] = {
      {"longer value is cut at the buffer", "Long", 5, 5},
      {"value of exactly the buffer size", "Long", 16, 16},
      {"shorter value fills only its own length", "Short", 16, 4},
      {"zero-sized buffer receives nothing", "Long", 0, 0},
  };
  for (const Case& c : cases) {
    // Twice as large as the biggest size offered, so bytes copied past the stated size land inside
    // the array and show up below.
    std::array<unsigned char, 32> buffer;
    buffer.fill(0xCD);
    ULONG size = c.bufferSize;
    // A cut value still counts as success, even with no room at all; the return value does not
    // tell a caller that bytes are missing.
    EXPECT_EQ(PrfQueryProfileData(hini, "APP", c.key, buffer.data(), &size), TRUE) << c.name;
    EXPECT_EQ(size, c.expectCopied) << c.name;
    const unsigned char* source = std::strcmp(c.key, "Long") == 0 ? kWindowPos.data()
                                                                    : reinterpret_cast<const unsigned char*>("\x01\x02\x03\x04");
    EXPECT_EQ(std::memcmp(buffer.data(), source, c.expectCopied), 0) << c.name;
    // For "Long" with a size of 5, bytes 0 to 4 hold the value and bytes 5 to 31 must still be
    // 0xCD.
    for (size_t i = c.expectCopied; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xCD) << c.name << " byte " << i;
  }
  PrfCloseProfile(hini);
}

TEST(Profile, DamagedFileReadsAsMissingKeys) {
  // Rows: what lies in the file before it is opened.
  struct Case {
    const char* name;
    // A std::string, because one row contains zero bytes, at which a C string would end.
    std::string content;
  } cases[] = {
      {"random bytes with zeros", std::string("\x00\xff\x13[PRAX\x00OLIN\n\xfe=\x01\x02", 16)},
      {"cut-off byte array", "[PRAXOLIN]\nWindowPos=@ByteArray(\\0\\0\\x1"},
      {"plain text where a byte array belongs", "[PRAXOLIN]\nWindowPos=hello\n"},
      {"byte array escaped as an impossible value", "[PRAXOLIN]\nWindowPos=@Variant(\\xff\\xff)\n"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    std::string path = folder.file("saver.ini");
    writeFile(path, c.content);
    HINI hini = PrfOpenProfile(0, path.c_str());
    // Damaged content does not stop the open; it shows only when the key is queried.
    ASSERT_NE(hini, NULLHANDLE) << c.name;
    std::array<unsigned char, 16> buffer;
    buffer.fill(0x77);
    ULONG size = 16;
    EXPECT_EQ(PrfQueryProfileData(hini, "PRAXOLIN", "WindowPos", buffer.data(), &size), FALSE) << c.name;
    // The buffer must not hold a partly decoded value, so a default placed there by the caller
    // survives.
    for (unsigned char b : buffer) EXPECT_EQ(b, 0x77) << c.name;
    PrfCloseProfile(hini);
  }
}

// Writing to a damaged profile works, and what was written reads back.
TEST(Profile, DamagedFileCanBeWrittenAgain) {
  ScratchFolder folder;
  std::string path = folder.file("saver.ini");
  writeFile(path, std::string("\x00\xff\x13[PRAX\x00OLIN\n\xfe=\x01\x02", 16));
  HINI hini = PrfOpenProfile(0, path.c_str());
  ASSERT_NE(hini, NULLHANDLE);
  EXPECT_EQ(PrfWriteProfileData(hini, "PRAXOLIN", "WindowPos", kWindowPos.data(), 16), TRUE);
  PrfCloseProfile(hini);
  // Opened afresh, so the query shows that the file itself is readable again after the write.
  hini = PrfOpenProfile(0, path.c_str());
  ASSERT_NE(hini, NULLHANDLE);
  std::array<unsigned char, 16> read{};
  ULONG size = 16;
  EXPECT_EQ(PrfQueryProfileData(hini, "PRAXOLIN", "WindowPos", read.data(), &size), TRUE);
  EXPECT_EQ(read, kWindowPos);
  PrfCloseProfile(hini);
}

TEST(Profile, UnknownHandleAndBadNamesAreRefused) {
  ScratchFolder folder;
  HINI hini = PrfOpenProfile(0, folder.file("p.ini").c_str());
  ASSERT_NE(hini, NULLHANDLE);
  char buffer[4] = {};
  ULONG size = 4;
  // A number that differs from the only handle opened here must not reach that profile.
  EXPECT_EQ(PrfWriteProfileData(hini + 1000, "A", "K", "x", 1), FALSE);
  EXPECT_EQ(PrfQueryProfileData(hini + 1000, "A", "K", buffer, &size), FALSE);
  // A slash in the application, a backslash in the key and an empty application name are each
  // refused with a handle that is valid, so the name alone is the cause.
  EXPECT_EQ(PrfWriteProfileData(hini, "A/B", "K", "x", 1), FALSE);
  EXPECT_EQ(PrfWriteProfileData(hini, "A", "K\\1", "x", 1), FALSE);
  EXPECT_EQ(PrfWriteProfileData(hini, "", "K", "x", 1), FALSE);
  EXPECT_EQ(PrfCloseProfile(hini), TRUE);
  // The first close ends the handle's life: a second close and a later query are both refused.
  EXPECT_EQ(PrfCloseProfile(hini), FALSE);
  EXPECT_EQ(PrfQueryProfileData(hini, "A", "K", buffer, &size), FALSE);
}

// The editor reads its profile on a thread of its own, where no Qt object
// exists yet.
TEST(Profile, WorksFromAPlainThread) {
  ScratchFolder folder;
  std::string path = folder.file("saver.ini");
  // Stays false when the open fails and the worker returns early.
  bool ok = false;
  std::array<unsigned char, 16> read{};
  std::thread worker([&] {
    HINI hini = PrfOpenProfile(0, path.c_str());
    if (hini == NULLHANDLE) return;
    ULONG size = 16;
    // The operands run in order, so the query happens only after a successful write, and the size
    // is compared after the query has set it.
    ok = PrfWriteProfileData(hini, "PRAXOLIN", "WindowPos", kWindowPos.data(), 16) == TRUE &&
         PrfQueryProfileData(hini, "PRAXOLIN", "WindowPos", read.data(), &size) == TRUE && size == 16;
    PrfCloseProfile(hini);
  });
  // The worker writes to ok and read by reference, so both may be read only once it has finished.
  worker.join();
  EXPECT_TRUE(ok);
  EXPECT_EQ(read, kWindowPos);
}

// Permissions only apply to an unprivileged user, so each case runs as one.
// Rows: how the file is prepared (as root, before the check), and whether
// the unprivileged user's open is expected to succeed.
TEST(Profile, UnusableFilesAreRefused) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, because the lambdas in the rows capture nothing.
    void (*prepare)(const std::string& path);
    bool expectOpen;
  } cases[] = {
      {"a folder", [](const std::string& p) { mkdir(p.c_str(), 0777); }, false},
      {"readable but not writable",
       [](const std::string& p) {
         writeFile(p, "[A]\nK=@ByteArray(x)\n");
         // The mode is set after the content is written, and chmod sets it exactly, whereas the
         // mode of a newly created file is narrowed by the umask.
         chmod(p.c_str(), 0444);
       },
       false},
      {"writable but not readable",
       [](const std::string& p) {
         writeFile(p, "");
         chmod(p.c_str(), 0222);
       },
       false},
      {"another user's private file",
       [](const std::string& p) {
         writeFile(p, "");
         // With mode 0600 only the owner gets in. If the tests are not started as root, the file
         // belongs to the user who opens it, so the row then expects success.
         chmod(p.c_str(), 0600);
       },
       geteuid() != 0},
      {"a new file in a writable folder", [](const std::string&) {}, true},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    std::string path = folder.file("saver.ini");
    c.prepare(path);
    // The outcome comes back as text, empty when it is as expected, and is checked outside the
    // unprivileged part.
    std::string failure = runAsNobody([&]() -> std::string {
      HINI hini = PrfOpenProfile(0, path.c_str());
      bool opened = hini != NULLHANDLE;
      if (opened) PrfCloseProfile(hini);
      // Both directions count: a file that opens against expectation fails the row just as an
      // unexpected refusal does.
      if (opened != c.expectOpen) return std::string(opened ? "opened" : "refused") + " unexpectedly";
      return "";
    });
    EXPECT_EQ(failure, "") << c.name;
  }
}

}  // namespace
