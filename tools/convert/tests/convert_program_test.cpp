// The program as a file manager or a shell runs it: exit status, what it
// writes, the one line on standard error, and the files it leaves (none but
// a complete output). Every run has a deadline and, as a thumbnailer may be
// given, a limit on its memory: a hostile input must neither hang the
// program nor let it grow without bound.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/deadline.h"
#include "tests/support/named_rows.h"
#include "tests/support/run_as_nobody.h"
#include "tools/convert/tests/hostile_obj.h"

namespace {

using ::PrintTo;

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// The address space each run may take: several times what the largest
// thumbnail needs. The sanitizers reserve terabytes of address space for
// their shadow memory, so their builds run without the limit.
#ifdef UNDER_SANITIZERS
constexpr bool kUnderSanitizers = true;
#else
constexpr bool kUnderSanitizers = false;
#endif
constexpr rlim_t kMemoryLimit = rlim_t{512} << 20;

struct Outcome {
  int status = -1;  // exit status; -1 when it did not end normally
  std::string out, err;
};

// Runs the program in `folder` with its standard input from `input` (or
// /dev/null), within the memory limit, and waits for it no longer than a
// peer process.
Outcome runConvert(const std::string& folder, const std::vector<std::string>& args, const std::string& input = "",
                   const std::string& program = CONVERT_PROGRAM) {
  const std::string outFile = folder + "/.stdout", errFile = folder + "/.stderr";
  const std::string inFile = input.empty() ? "/dev/null" : input;
  std::vector<std::string> strings{program};
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  Outcome run;
  // Between fork and exec only calls that are safe in a child of a
  // threaded process.
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(inFile.c_str(), O_RDONLY);
    const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const rlimit limit{kMemoryLimit, kMemoryLimit};
    if (chdir(folder.c_str()) != 0 || in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
        dup2(err, 2) < 0 || (!kUnderSanitizers && setrlimit(RLIMIT_AS, &limit) != 0))
      _exit(127);
    execve(program.c_str(), argv.data(), environ);
    _exit(127);
  }
  if (pid < 0) {
    ADD_FAILURE() << "praxolin-convert could not be started";
    return run;
  }
  int wstatus = 0;
  if (!waitBefore(pid, &wstatus, deadlineFromNow())) {
    kill(pid, SIGKILL);
    waitpid(pid, &wstatus, 0);
    ADD_FAILURE() << "praxolin-convert did not end within " << kPeerPatience.count() << " s";
  } else if (WIFSIGNALED(wstatus)) {
    ADD_FAILURE() << "praxolin-convert ended by signal " << WTERMSIG(wstatus);
  }
  if (WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
  run.out = fileBytes(outFile);
  run.err = fileBytes(errFile);
  std::filesystem::remove(outFile);
  std::filesystem::remove(errFile);
  return run;
}

// Width and height from a PNG's header chunk; 0 x 0 when it is no PNG.
std::pair<int, int> pngSize(const std::string& bytes) {
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  auto word = [&](std::size_t at) {
    return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
  };
  return {word(16), word(20)};
}

const std::string kExamples = SOURCE_DIR "/examples/";

// Our own OBJ comes back as it was, by default as with --keep.
TEST(ConvertProgram, ObjectFileToObjAndBackGivesTheSameBytes) {
  ScratchFolder folder;
  for (const char* example : {"cube.lnz", "star.lnz"})
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, std::vector<std::string>{"--keep"}}) {
      SCOPED_TRACE(std::string(example) + (options.empty() ? "" : " --keep"));
      Outcome run = runConvert(folder.path(), {kExamples + example, "object.obj"});
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.err, "");
      std::vector<std::string> args{"object.obj", "back.lnz"};
      args.insert(args.end(), options.begin(), options.end());
      run = runConvert(folder.path(), args);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(fileBytes(folder.file("back.lnz")), fileBytes(kExamples + example));
    }
}

// As GNU programs answer: on standard output, with status 0, whatever else
// the command line holds.
TEST(ConvertProgram, AnswersHelpAndVersion) {
  ScratchFolder folder;
  Outcome run = runConvert(folder.path(), {"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.rfind("usage: praxolin-convert [OPTION]... IN OUT\n", 0), 0u) << run.out;
  for (const char* option : {"--keep", "--fit", "--thumbnail", "--version", "--help", "--"})
    EXPECT_NE(run.out.find(std::string("\n  ") + option + " "), std::string::npos) << option;
  run = runConvert(folder.path(), {kExamples + "cube.lnz", "--version", "out.obj"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "praxolin-convert (PRAXOLIN) " PRAXOLIN_VERSION "\n");
  EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{});
}


TEST(ConvertProgram, StandardInputToStandardOutput) {
  ScratchFolder folder;
  ASSERT_EQ(runConvert(folder.path(), {kExamples + "pyramid.lnz", "pyramid.obj"}).status, 0);
  const Outcome run = runConvert(folder.path(), {"-", "-", "--from", "obj", "--to", "lnz"}, folder.file("pyramid.obj"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, fileBytes(kExamples + "pyramid.lnz"));
}

// Each row: the arguments, the picture written (empty: standard output) and
// its size expected.
struct PictureCase {
  const char* name;
  std::vector<std::string> args;
  std::string picture;
  std::pair<int, int> size;
};

class ConvertPicture : public testing::TestWithParam<PictureCase> {};

TEST_P(ConvertPicture, WritesAPngOfTheSizeAsked) {
  ScratchFolder folder;
  std::filesystem::copy_file(SOURCE_DIR "/data/praxolin.dat", folder.file("praxolin.dat"));
  const Outcome run = runConvert(folder.path(), GetParam().args);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::string& picture = GetParam().picture;
  EXPECT_EQ(pngSize(picture.empty() ? run.out : fileBytes(folder.file(picture))), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ConvertPicture,
    testing::Values(PictureCase{"Default", {kExamples + "house.lnz", "p.png"}, "p.png", {434, 286}},
                    PictureCase{"SizeAndAngles",
                                {kExamples + "house.lnz", "p.png", "--size", "200x100", "--angles", "-30,45,400"},
                                "p.png", {200, 100}},
                    PictureCase{"ToStandardOutput", {kExamples + "house.lnz", "-", "--to", "png"}, "", {434, 286}},
                    PictureCase{"Thumbnail", {"--thumbnail", "96", kExamples + "cube.lnz", "p.png"}, "p.png", {96, 96}},
                    PictureCase{"ThumbnailWhateverTheName", {"--thumbnail", "32", kExamples + "cube.lnz", "p.tmp"},
                                "p.tmp", {32, 32}}),
    [](const auto& info) { return std::string(info.param.name); });

// The file manager runs the thumbnailer's Exec line with %s, %i and %o put
// in; the picture must come out without a praxolin.dat anywhere near.
TEST(ConvertProgram, ThumbnailerEntryMakesAThumbnail) {
  const std::string entry = fileBytes(SOURCE_DIR "/tools/convert/praxolin-convert.thumbnailer");
  EXPECT_NE(entry.find("\nMimeType=application/x-praxolin-object;\n"), std::string::npos);
  const std::size_t exec = entry.find("\nExec=praxolin-convert ");
  ASSERT_NE(exec, std::string::npos);
  std::istringstream words(entry.substr(exec + 23, entry.find('\n', exec + 1) - exec - 23));
  ScratchFolder folder;
  std::vector<std::string> args;
  for (std::string word; words >> word;)
    args.push_back(word == "%s" ? "128" : word == "%i" ? kExamples + "house.lnz" : word == "%o" ? folder.file("t.png")
                                                                                                  : word);
  const Outcome run = runConvert(folder.path(), args);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(pngSize(fileBytes(folder.file("t.png"))), std::make_pair(128, 128));
}

// Each row: files to put in the scratch folder, the arguments, and the one
// line expected on standard error. Every row must end with status 1 and
// leave the folder as it was: no output, no temporary file, an old output
// file untouched.
struct FailureCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> args;
  std::string message;
  std::vector<std::string> fifos = {};  // named pipes to make, with no writer
  std::string input = "";               // standard input, /dev/null when empty
  const char* notUnderSanitizers = nullptr;  // why the row cannot run in a sanitizer build
};

class ConvertFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(ConvertFailure, OneLineExitStatusOneAndNoOutput) {
  const FailureCase& c = GetParam();
  if (c.notUnderSanitizers && kUnderSanitizers) GTEST_SKIP() << c.notUnderSanitizers;
  ScratchFolder folder;
  std::filesystem::create_directory(folder.file("folder.obj"));
  for (const auto& [name, bytes] : c.files) writeFile(folder.file(name), bytes);
  for (const std::string& name : c.fifos) ASSERT_EQ(mkfifo(folder.file(name).c_str(), 0600), 0) << name;
  const std::set<std::string> before = namesIn(folder.path());
  const Outcome run = runConvert(folder.path(), c.args, c.input);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, c.message + "\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(namesIn(folder.path()), before);
  for (const auto& [name, bytes] : c.files) EXPECT_EQ(fileBytes(folder.file(name)), bytes) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ConvertFailure,
    testing::Values(
        FailureCase{"MalformedObj", {{"bad.obj", "v 0 0 0\nv 1 1 1\nl 1 3\n"}}, {"bad.obj", "out.lnz"},
                    "bad.obj:3: vertex 3 is not defined (2 defined so far)"},
        FailureCase{"MalformedObjKeepsTheOldOutput",
                    {{"bad.obj", "v 0 0 0\nv 1 2\n"}, {"out.lnz", "the old file"}},
                    {"bad.obj", "out.lnz"},
                    "bad.obj:2: v needs 3 numbers (4 with a weight, 6 with a colour), not 2"},
        FailureCase{"KeepRefusesScaling", {{"frac.obj", "v 0 0 0\nv 0.5 0 0\nl 1 2\n"}},
                    {"frac.obj", "out.lnz", "--keep"},
                    "frac.obj:2: 0.5 is not a whole number within -999..1000, and --keep forbids scaling"},
        FailureCase{"ObjectFileShorterThanItsHeader", {{"short.lnz", "01_0000_0000"}}, {"short.lnz", "out.obj"},
                    "short.lnz:1: shorter than the 36-byte header line (12 bytes)"},
        FailureCase{"ObjectFileHeaderThatCannotBeWrittenAgain",
                    {{"neg.lnz", "01_0000_-100_0000_00_00_00_00_0_N_\r\n"}}, {"neg.lnz", "out.obj"},
                    "neg.lnz:1: the header holds a setting that does not fit its columns"},
        FailureCase{"MissingInput", {}, {"nothing.lnz", "out.obj"}, "nothing.lnz: cannot open: No such file or directory"},
        FailureCase{"OutputInAMissingFolder", {}, {kExamples + "cube.lnz", "missing/out.obj"},
                    "missing/out.obj: cannot write: No such file or directory"},
        FailureCase{"OutputIsAFolder", {}, {kExamples + "cube.lnz", "folder.obj"}, "folder.obj: cannot write: Is a directory"},
        FailureCase{"UnknownOutputFormat", {}, {kExamples + "cube.lnz", "out.txt"},
                    "praxolin-convert: out.txt: writes only .lnz, .obj, .svg and .png files (or give --to) (see --help)"},
        FailureCase{"StandardInputWithoutFormat", {}, {"-", "out.lnz"},
                    "praxolin-convert: standard input needs --from lnz or --from obj (see --help)"},
        FailureCase{"FitAndKeepTogether", {{"a.obj", "v 0 0 0\n"}}, {"a.obj", "out.lnz", "--fit", "--keep"},
                    "praxolin-convert: --fit and --keep exclude each other (see --help)"},
        FailureCase{"AnglesForAnObject", {}, {kExamples + "cube.lnz", "out.obj", "--angles", "1,2,3"},
                    "praxolin-convert: --angles, --size and --no-axes apply to .svg and .png output only (see --help)"},
        FailureCase{"AnglesNotWhole", {}, {kExamples + "cube.lnz", "out.svg", "--angles", "1.5,2,3"},
                    "praxolin-convert: --angles needs three whole numbers of degrees: X,Y,Z (see --help)"},
        FailureCase{"SizeTooLarge", {}, {kExamples + "cube.lnz", "out.png", "--size", "9000x10"},
                    "praxolin-convert: the width must be 1 to 8192 pixels (see --help)"},
        FailureCase{"ShortAxesFile", {{"praxolin.dat", "01_"}}, {kExamples + "cube.lnz", "out.svg"},
                    "praxolin.dat:1: shorter than the 36-byte header line"},
        FailureCase{"DeviceThatNeverEnds", {}, {"/dev/zero", "out.lnz", "--from", "lnz"},
                    "/dev/zero: is not a regular file"},
        FailureCase{"DeviceThatNeverEndsForAThumbnail", {}, {"--thumbnail", "64", "/dev/zero", "t.png"},
                    "/dev/zero: is not a regular file"},
        FailureCase{"NamedPipe", {}, {"pipe.lnz", "out.obj"}, "pipe.lnz: is not a regular file", {"pipe.lnz"}},
        FailureCase{"NamedPipeForAThumbnail", {}, {"--thumbnail", "64", "pipe.lnz", "t.png"},
                    "pipe.lnz: is not a regular file", {"pipe.lnz"}},
        FailureCase{"InputIsAFolder", {}, {"folder.obj", "out.lnz"}, "folder.obj: is a folder, not an object"},
        FailureCase{"StandardInputBeyondTheMemory", {}, {"-", "out.obj", "--from", "lnz"},
                    "standard input: too large to convert in the memory available", {}, "/dev/zero",
                    "without the memory limit it would take all the machine's memory"},
        FailureCase{"OptionForAFileName", {{"-cube.lnz", "01_0000_0000_0000_00_00_00_00_0_N_\r\n"}},
                    {"-cube.lnz", "out.obj"}, "praxolin-convert: unknown option -cube.lnz (see --help)"},
        FailureCase{"SingleDashOption", {}, {"-x", kExamples + "cube.lnz", "out.obj"},
                    "praxolin-convert: unknown option -x (see --help)"}),
    [](const auto& info) { return std::string(info.param.name); });

// An object file of `size` bytes (a sparse file, which takes no room on
// disk) whose first line is a real one and whose records after it all
// read as lines of zeros.
void makeHugeObjectFile(const std::string& path, off_t size) {
  writeFile(path, "01_0000_0000_0000_00_00_00_00_0_N_\r\n-00500 -00500 +00000 +00500 +00500 +00000_\r\n");
  ASSERT_EQ(truncate(path.c_str(), size), 0);
}

// The lines of a written object file, each as its text without the CR LF.
std::vector<std::string> recordsOf(const std::string& bytes) {
  std::vector<std::string> records;
  for (std::size_t at = 36; at + 44 <= bytes.size(); at += 44) records.push_back(bytes.substr(at, 42));
  return records;
}

// Each row: the files to put in the scratch folder (or a function that
// makes them), the arguments, all of standard error, and the output file
// with the records or the PNG size expected in it. Every row ends with
// status 0.
struct AcceptCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;
  std::function<void(const ScratchFolder&)> make;
  std::vector<std::string> args;
  std::string err;
  std::string output;
  std::vector<std::string> records = {};  // the first records of an .lnz output
  std::size_t recordCount = 0;            // and how many it holds
  std::pair<int, int> pngSize = {0, 0};  // of a .png output
  const char* notUnderSanitizers = nullptr;  // why the row cannot run in a sanitizer build
};

class ConvertAccepts : public testing::TestWithParam<AcceptCase> {};

TEST_P(ConvertAccepts, WritesTheOutputAndWarnsOnly) {
  const AcceptCase& c = GetParam();
  if (c.notUnderSanitizers && kUnderSanitizers) GTEST_SKIP() << c.notUnderSanitizers;
  ScratchFolder folder;
  for (const auto& [name, bytes] : c.files) writeFile(folder.file(name), bytes);
  if (c.make) c.make(folder);
  const Outcome run = runConvert(folder.path(), c.args);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, c.err);
  const std::string output = fileBytes(folder.file(c.output));
  if (c.pngSize.first != 0) {
    EXPECT_EQ(pngSize(output), c.pngSize);
  } else {
    const std::vector<std::string> records = recordsOf(output);
    EXPECT_EQ(records.size(), c.recordCount);
    EXPECT_EQ(std::vector<std::string>(records.begin(), records.begin() + std::min(records.size(), c.records.size())),
              c.records);
  }
}

const std::string kUnitCube =
    "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
    "f 1 2 3 4\nf 5 8 7 6\nf 1 5 6 2\nf 2 6 7 3\nf 3 7 8 4\nf 4 8 5 1\n";

INSTANTIATE_TEST_SUITE_P(
    Inputs, ConvertAccepts,
    testing::Values(
        // Every point has one value of a hash a reader might key its points
        // by; a reader that did would take minutes.
        AcceptCase{"PointsThatShareOneHashValue", {{"same.obj", sameHashObj(50000)}}, {}, {"same.obj", "out.lnz"},
                   "", "out.lnz", {}, 49998},
        AcceptCase{"ThumbnailOfAHugeObjectFile", {}, [](const ScratchFolder& f) {
                     makeHugeObjectFile(f.file("huge.lnz"), off_t{4} << 30);
                   },
                   {"--thumbnail", "64", "huge.lnz", "t.png"}, "", "t.png", {}, 0, {64, 64},
                   "a million lines take longer than the deadline there, and only the limit checks the memory"},
        AcceptCase{"SubnormalCoordinatesFit", {{"tiny.obj", "v 0 0 0\nv 1e-323 0 -5e-324\nl 1 2\n"}}, {},
                   {"tiny.obj", "out.lnz", "--fit"}, "", "out.lnz",
                   {"-00999 +00000 +00500 +01000 +00000 -00499_"}, 1},
        AcceptCase{"AUnitCubeIsScaledToBeSeen", {{"cube.obj", kUnitCube}}, {}, {"cube.obj", "out.lnz"}, "",
                   "out.lnz", {"-00999 -00999 -00999 +01000 -00999 -00999_"}, 12},
        AcceptCase{"KeepKeepsWholeNumbers", {{"small.obj", "v -1 0 0\nv 1 2 3\nl 1 2\n"}}, {},
                   {"small.obj", "out.lnz", "--keep"}, "", "out.lnz", {"-00001 +00000 +00000 +00001 +00002 +00003_"}, 1},
        AcceptCase{"ColoursAfterTheCoordinates", {{"scan.obj", "v 0 0 0 1 0.5 0\nv 1 1 1 0 0 1\nl 1 2\n"}}, {},
                   {"scan.obj", "out.lnz", "--keep"}, "", "out.lnz", {"+00000 +00000 +00000 +00001 +00001 +00001_"}, 1},
        AcceptCase{"FaceOfOnePointIsSkipped", {{"dot.obj", "v 0 0 0\nv 1 1 1\nf 2\nl 1 2\n"}}, {},
                   {"dot.obj", "out.lnz", "--keep"}, "dot.obj:3: warning: f has fewer than two distinct points; skipped\n",
                   "out.lnz", {"+00000 +00000 +00000 +00001 +00001 +00001_"}, 1},
        AcceptCase{"NoLinesOrFaces", {{"points.obj", "v 0 0 0\nv 1 1 1\np 1 2\n"}}, {}, {"points.obj", "out.lnz"},
                   "points.obj: warning: no lines or faces; the object is empty\n", "out.lnz", {}, 0},
        AcceptCase{"FileNamedLikeAnOptionAfterTheEndOfOptions",
                   {{"-cube.obj", "v 0 0 0\nv 1 1 1\nl 1 2\n"}}, {}, {"--keep", "--", "-cube.obj", "out.lnz"}, "",
                   "out.lnz", {"+00000 +00000 +00000 +00001 +00001 +00001_"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Another user's link planted in a sticky folder anyone may write, as /tmp
// is, never turns the output into a write over the user's own file; the
// user's own link there is followed, so the link's target gets the output.
TEST(ConvertProgram, OutputFollowsNoOtherUsersLinkInAStickyFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  constexpr uid_t kUser = 65534, kOther = 65533;
  ScratchFolder folder;  // sticky and writable by anyone, root's, like /tmp
  const std::string home = folder.file("home"), own = home + "/own.lnz", input = home + "/cube.lnz";
  ASSERT_TRUE(std::filesystem::create_directory(home));
  writeFile(own, "the user's own file");
  // Copies of the example and of the program, since the user may not be
  // able to enter the checkout or the build tree.
  std::filesystem::copy_file(kExamples + "cube.lnz", input);
  const std::string programs = folder.file("bin"), program = programs + "/praxolin-convert";
  ASSERT_TRUE(std::filesystem::create_directory(programs));
  std::filesystem::copy_file(CONVERT_PROGRAM, program);
  ASSERT_EQ(chmod(programs.c_str(), 0755), 0);
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  for (const std::string& path : {home, own, input}) ASSERT_EQ(chown(path.c_str(), kUser, kUser), 0);
  struct Case {
    const char* name;
    uid_t linkOwner;
    int status;
    std::string message;
    std::string ownAfter;
  } cases[] = {
      {"another user's link", kOther, 1, folder.file("planted.lnz") + ": cannot write: Permission denied\n",
       "the user's own file"},
      {"the user's own link", kUser, 0, "", fileBytes(kExamples + "cube.lnz")},
  };
  for (const Case& c : cases) {
    const std::string link = folder.file("planted.lnz");
    std::filesystem::remove(link);
    ASSERT_EQ(symlink(own.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
    const std::string failure = runAsNobody([&]() -> std::string {
      const Outcome run = runConvert(home, {input, link}, "", program);
      if (run.status != c.status || run.err != c.message)
        return "status " + std::to_string(run.status) + ", standard error \"" + run.err + "\"";
      return "";
    });
    EXPECT_EQ(failure, "") << c.name;
    EXPECT_EQ(fileBytes(own), c.ownAfter) << c.name;
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.name;
    EXPECT_EQ(namesIn(home), (std::set<std::string>{"cube.lnz", "own.lnz"})) << c.name;
  }
}

TEST(ConvertProgram, WithoutAnyAxesFileAPictureNeedsNoAxes) {
  // The build tree has no installed copy beside the program.
  ScratchFolder folder;
  Outcome run = runConvert(folder.path(), {kExamples + "cube.lnz", "out.svg"});
  EXPECT_EQ(run.status, 1);
  const std::string installed =
      std::filesystem::canonical(CONVERT_PROGRAM).parent_path().parent_path().string() + "/share/praxolin/praxolin.dat";
  EXPECT_EQ(run.err, "praxolin.dat: not in the current folder nor at " + installed +
                         " (--no-axes draws without the reference axes)\n");
  EXPECT_FALSE(std::filesystem::exists(folder.file("out.svg")));
  run = runConvert(folder.path(), {kExamples + "cube.lnz", "out.svg", "--no-axes"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(fileBytes(folder.file("out.svg")).find("#ff00ff"), std::string::npos) << "no pink X axis";
}

}  // namespace
