// The program as a person or a screen-saver host runs it: its options, the
// frames it writes with --frames, the objects it skips and its exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gpi.h"
#include "tests/support/deadline.h"
#include "tests/support/named_rows.h"
#include "tests/support/run_as_nobody.h"

namespace {

using ::PrintTo;

// A file that is missing or cannot be opened gives "", the same as an empty one, so a caller that
// compares contents must rule that out itself.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before a saver is started on it. Binary mode keeps CR LF as given.
void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

struct Outcome {
  int status = -1;  // exit status; -1 when it did not end normally
  std::string out, err;
};

// Runs the saver in `folder` with `environment` added to ours, and waits no
// longer than for a peer process.
Outcome runSaver(const std::string& folder, const std::vector<std::string>& args,
                 const std::vector<std::string>& environment = {}) {
  // These lie in the folder the saver runs in, which one test also passes as --folder; that test's
  // exact error text holds only if they are not taken for objects.
  const std::string outFile = folder + "/.stdout", errFile = folder + "/.stderr";
  std::vector<std::string> strings{SAVER_PROGRAM};
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into `strings`, so they are taken once it is complete: a later insertion
  // could move the strings and leave argv dangling. The same goes for env and envp below.
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  // Nothing is removed from our environment, so a name may stand in the list twice. glibc's getenv
  // returns the first match, which is why the settings made here come before the inherited ones.
  std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen"};
  env.insert(env.end(), environment.begin(), environment.end());
  for (char** e = environ; *e; ++e) env.push_back(*e);
  std::vector<char*> envp;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  Outcome run;
  const pid_t pid = fork();
  if (pid == 0) {
    // The files are opened before chdir, so a relative `folder` still means the test's own
    // directory. After it, bare names in the arguments, such as object.lnz, are found in `folder`.
    // O_TRUNC drops the output of an earlier run there.
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (chdir(folder.c_str()) != 0 || in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
        dup2(err, 2) < 0)
      _exit(127);
    execve(SAVER_PROGRAM, argv.data(), envp.data());
    // Reached when execve fails. Status 127 differs from the 0, 1 and 2 the tests expect, and
    // _exit leaves the buffers and exit handlers copied from the test process alone.
    _exit(127);
  }
  if (pid < 0) {
    ADD_FAILURE() << "praxolin-saver could not be started";
    return run;
  }
  int wstatus = 0;
  if (!waitBefore(pid, &wstatus, deadlineFromNow())) {
    kill(pid, SIGKILL);
    // Collects the killed process, so no zombie stays and its output is final before it is read.
    // Its status now says SIGKILL; the else below keeps that from being reported as a second
    // failure.
    waitpid(pid, &wstatus, 0);
    ADD_FAILURE() << "praxolin-saver did not end within " << kPeerPatience.count() << " s";
  } else if (WIFSIGNALED(wstatus)) {
    ADD_FAILURE() << "praxolin-saver ended by signal " << WTERMSIG(wstatus);
  }
  // After a signal the status stays -1, so a caller's check of the exit status fails as well.
  if (WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
  run.out = fileBytes(outFile);
  run.err = fileBytes(errFile);
  return run;
}

// An object file with the given header line and a cube of edge 1000.
std::string objectBytes(const std::string& header) {
  std::string bytes = header + "\r\n";
  // Four edges at z -500, four at z 500, then the four that join them. The form is fixed: six
  // signed numbers of five digits with a space between, then an underscore.
  const char* lines[] = {
      "-00500 -00500 -00500 +00500 -00500 -00500_", "-00500 +00500 -00500 +00500 +00500 -00500_",
      "-00500 -00500 -00500 -00500 +00500 -00500_", "+00500 -00500 -00500 +00500 +00500 -00500_",
      "-00500 -00500 +00500 +00500 -00500 +00500_", "-00500 +00500 +00500 +00500 +00500 +00500_",
      "-00500 -00500 +00500 -00500 +00500 +00500_", "+00500 -00500 +00500 +00500 +00500 +00500_",
      "-00500 -00500 -00500 -00500 -00500 +00500_", "+00500 -00500 -00500 +00500 -00500 +00500_",
      "-00500 +00500 -00500 -00500 +00500 +00500_", "+00500 +00500 -00500 +00500 +00500 +00500_"};
  for (const char* line : lines) bytes += std::string(line) + "\r\n";
  return bytes;
}

// The colours of a frame's lit pixels.
std::set<QRgb> colorsOf(const QImage& image) {
  std::set<QRgb> colors;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      // The mask takes off the alpha byte, so opaque black, 0xFF000000, becomes 0 and counts as
      // background. An image that failed to load has no pixels and gives the empty set.
      const QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
      if (pixel != 0) colors.insert(pixel);
    }
  return colors;
}

// Both ends are included. The default for `without` lies outside the indexes 0 to 14 used here and
// so leaves nothing out; an index without an RGB value is passed over.
std::set<QRgb> rgbsOf(LONG from, LONG to, LONG without = -100) {
  std::set<QRgb> set;
  for (LONG i = from; i <= to; ++i) {
    std::uint32_t rgb = 0;
    if (i != without && rgbOfColorIndex(i, &rgb)) set.insert(rgb);
  }
  return set;
}

// Frames of one object, turning and moving, after some steps: its pixels
// are in the colour of its code, or all in one colour of the code's part
// of the table.
struct FrameRow {
  // Becomes part of the test's name, so it must be unique among the rows and made of letters and
  // digits.
  std::string name;
  // The eighth field is the colour code: 02 in the Red row, 15 to 17 for a colour picked at
  // random.
  std::string header;
  std::set<QRgb> allowed;
};

class SaverFrames : public ::testing::TestWithParam<FrameRow> {};

TEST_P(SaverFrames, TheObjectShowsInTheColourOfItsCode) {
  ScratchFolder folder;
  writeFile(folder.file("object.lnz"), objectBytes(GetParam().header));
  // A random code may pick another colour with each seed, and all of them must be allowed; a fixed
  // code must give its one colour whatever the seed.
  for (const char* seed : {"1", "2", "3"}) {
    SCOPED_TRACE(std::string("seed ") + seed);
    const Outcome run = runSaver(folder.path(), {"--frames", "12", "--frame-out", "frame.png", "--seed", seed,
                                                 "--size", "320x240", "object.lnz"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    QImage frame(QString::fromStdString(folder.file("frame.png")));
    // A frame that is missing or no image loads as a null QImage of size 0 x 0 and stops the test
    // here.
    ASSERT_EQ(frame.size(), QSize(320, 240));
    const std::set<QRgb> colors = colorsOf(frame);
    // Must stop the test, since begin() of an empty set may not be dereferenced below. More than
    // one colour would mean, for example, blended edge pixels.
    ASSERT_EQ(colors.size(), 1u);
    EXPECT_TRUE(GetParam().allowed.count(*colors.begin())) << std::hex << *colors.begin();
  }
}

// The ranges for codes 15 to 17 are the same as in colourRows() of flight_test.cpp; a change to
// the colour table's parts concerns both.
INSTANTIATE_TEST_SUITE_P(
    Codes, SaverFrames,
    ::testing::Values(FrameRow{"Red", "01_0100_0100_0100_10_10_10_02_0_N_", rgbsOf(CLR_RED, CLR_RED)},
                      FrameRow{"Brown", "01_0100_0100_0100_10_10_10_14_0_Y_", rgbsOf(CLR_BROWN, CLR_BROWN)},
                      FrameRow{"AnyColour", "01_0100_0100_0100_10_10_10_15_0_N_", rgbsOf(0, 14, CLR_NEUTRAL)},
                      FrameRow{"DarkColour", "01_0100_0100_0100_10_10_10_16_2_Y_", rgbsOf(8, 14)},
                      FrameRow{"BrightColour", "01_0100_0100_0100_10_10_10_17_3_N_", rgbsOf(0, 6)}),
    [](const auto& info) { return info.param.name; });

// The same seed gives the same frame; another seed another.
TEST(SaverProgram, TheSeedMakesARunRepeatable) {
  ScratchFolder folder;
  // `out` is a bare name and lands in the scratch folder, where the saver runs; for the same
  // reason SOURCE_DIR has to be an absolute path. The result is the PNG's bytes, not its pixels,
  // so the encoding must be repeatable too.
  auto frameFor = [&](const char* seed, const char* out) {
    const Outcome run = runSaver(folder.path(), {"--frames", "5", "--frame-out", out, "--seed", seed,
                                                 SOURCE_DIR "/examples/cube.lnz", SOURCE_DIR "/examples/star.lnz"});
    EXPECT_EQ(run.status, 0) << run.err;
    return fileBytes(folder.file(out));
  };
  const std::string first = frameFor("42", "a.png");
  // Without this, two runs that wrote no file would compare as equal.
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(frameFor("42", "b.png"), first);
  EXPECT_NE(frameFor("43", "c.png"), first);
}

// Files that are no objects are skipped, each with one line; the others
// are shown. With none left the program fails.
TEST(SaverProgram, NonObjectsAreSkippedWithOneLineEach) {
  ScratchFolder folder;
  // Two ways to be no object: a line longer than a header but without its fields, and a header cut
  // off after the second field.
  writeFile(folder.file("notes.lnz"), "shopping list: eggs, milk, bread and butter\r\n");
  writeFile(folder.file("short.lnz"), "01_0100");
  writeFile(folder.file("cube.lnz"), objectBytes("01_0100_0100_0100_10_10_10_02_0_N_"));
  const std::string frame = folder.file("frame.png");
  Outcome run = runSaver(folder.path(), {"--frames", "1", "--frame-out", frame, "--folder", folder.path()});
  EXPECT_EQ(run.status, 0);
  // The whole text is compared, so the order counts: notes before short, by name. Files found
  // through --folder are reported with the folder's path, those named as arguments as they were
  // typed.
  EXPECT_EQ(run.err, "praxolin-saver: skipping " + folder.file("notes.lnz") + ": not an object file\n" +
                         "praxolin-saver: skipping " + folder.file("short.lnz") + ": not an object file\n");
  EXPECT_EQ(colorsOf(QImage(QString::fromStdString(frame))), rgbsOf(CLR_RED, CLR_RED));

  // The frame of the first run is still in the folder, so its presence would prove nothing about
  // this run.
  run = runSaver(folder.path(), {"--frames", "1", "--frame-out", frame, "notes.lnz", "missing.lnz"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "praxolin-saver: skipping notes.lnz: not an object file\n"
            "praxolin-saver: skipping missing.lnz: No such file or directory\n"
            "praxolin-saver: no objects to show\n");
}

TEST(SaverProgram, NoObjectsAtAllIsAnError) {
  ScratchFolder folder;
  // A subfolder, because the outer folder receives the run's own .stdout and .stderr.
  std::filesystem::create_directory(folder.file("empty"));
  const Outcome run =
      runSaver(folder.path(), {"--frames", "1", "--frame-out", "frame.png", "--folder", folder.file("empty")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "praxolin-saver: no objects to show\n");
  EXPECT_FALSE(std::filesystem::exists(folder.file("frame.png")));
}

// Without files or a folder, the person's own objects are shown when there
// are any.
TEST(SaverProgram, TheDefaultFolderIsThePersonsOwnObjects) {
  ScratchFolder folder;
  std::filesystem::create_directories(folder.file("data/praxolin/objects"));
  writeFile(folder.file("data/praxolin/objects/mine.lnz"), objectBytes("01_0100_0100_0100_10_10_10_04_0_N_"));
  // The arguments name neither a file nor a folder, so the objects must come from praxolin/objects
  // under XDG_DATA_HOME. The value given here precedes an inherited one, which keeps the tester's
  // own objects out.
  const Outcome run = runSaver(folder.path(), {"--frames", "1", "--frame-out", "frame.png"},
                               {"XDG_DATA_HOME=" + folder.file("data")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(colorsOf(QImage(QString::fromStdString(folder.file("frame.png")))), rgbsOf(CLR_GREEN, CLR_GREEN));
}

TEST(SaverProgram, HelpAndVersion) {
  ScratchFolder folder;
  Outcome run = runSaver(folder.path(), {"--help"});
  EXPECT_EQ(run.status, 0);
  // rfind from position 0 can match nowhere but at the start, so this checks a prefix; anything
  // else gives npos.
  EXPECT_EQ(run.out.rfind("Usage: praxolin-saver [OPTION]... [FILE.lnz]...\n", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("--frames N"), std::string::npos);
  EXPECT_EQ(run.err, "");
  run = runSaver(folder.path(), {"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("praxolin-saver (PRAXOLIN) " PRAXOLIN_VERSION "\n", 0), 0u) << run.out;
}

struct MisuseRow {
  std::string name;
  std::vector<std::string> args;
  // Without the program's name before it and the full stop and hint after it, which the test adds.
  std::string message;
};

class SaverMisuse : public ::testing::TestWithParam<MisuseRow> {};

TEST_P(SaverMisuse, IsStatusTwoWithOneLine) {
  ScratchFolder folder;
  const Outcome run = runSaver(folder.path(), GetParam().args);
  // Status 2 is for a wrong command line; a correct one that leaves no objects to show gives 1.
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "praxolin-saver: " + GetParam().message +
                         ". Try 'praxolin-saver --help' for more information.\n");
  EXPECT_EQ(run.out, "");
}

// Some rows hold more than their name says: --frames=3 also tries the form with an equals sign,
// 12ab starts as a number but must be refused whole, and BadSize gives a valid --frames and
// --frame-out so that the size alone is at fault.
INSTANTIATE_TEST_SUITE_P(
    Rows, SaverMisuse,
    ::testing::Values(MisuseRow{"UnknownOption", {"--colour"}, "unrecognized option '--colour'"},
                      MisuseRow{"MissingValue", {"--seed"}, "option '--seed' requires an argument"},
                      MisuseRow{"BadNumber", {"--fps", "fast"}, "invalid frame rate 'fast'"},
                      MisuseRow{"FramesWithoutFile", {"--frames=3"}, "--frames needs --frame-out FILE"},
                      MisuseRow{"BadWindowId", {"--window-id", "12ab"}, "invalid window ID '12ab'"},
                      MisuseRow{"BadSize", {"--frames", "1", "--frame-out", "a.png", "--size", "10by10"},
                                "invalid size '10by10'"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
