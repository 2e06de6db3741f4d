// Saves and reads that fail: each must report which failure occurred and must
// never lose or damage the file that was there before.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "model/object_file.h"
#include "model/tests/object_builders.h"
#include "tests/support/deadline.h"
#include "tests/support/run_as_nobody.h"

namespace {

using ::PrintTo;

// A header line of 36 bytes with no records. Its zero settings differ from those in kFine, so a
// save that went through by mistake would show.
const std::string kOldContent = "01_0000_0000_0000_00_00_00_00_0_N_\r\n";

// Sorted because the iterator gives no fixed order. It skips only "." and "..", so a leftover
// temporary file, whose name starts with a dot, is listed as well.
std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Objects whose values would not keep their columns: refused before the file
// is touched.
struct OutOfColumnsCase {
  const char* name;
  ObjectHeader header;
  LineRecord line;
};

class ValuesBeyondTheirColumns : public testing::TestWithParam<OutOfColumnsCase> {};

// Puts one bad value through each way of saving. After every attempt the old bytes must still be
// there and the folder must hold nothing but the old file.
TEST_P(ValuesBeyondTheirColumns, AreRefusedAndTheFileIsUntouched) {
  const OutOfColumnsCase& c = GetParam();
  ScratchFolder folder;
  const std::string path = folder.file("kept.lnz");
  writeBytes(path, kOldContent);
  OwnedObject object({c.line});
  object->header = c.header;
  // The whole object is checked before any file is created, so this call never gets as far as a
  // temporary file.
  EXPECT_EQ(writeObjectFile(path.c_str(), object.get()), OBJ_WRITE_FAILED);
  EXPECT_EQ(readBytes(path), kOldContent);
  EXPECT_EQ(folderEntries(folder.path()), std::vector<std::string>{"kept.lnz"});
  // Handed over in batches, the line comes after a batch already written.
  std::vector<std::vector<LineRecord>> batches{std::vector<LineRecord>(1000, LineRecord{1, 2, 3, 4, 5, 6}), {c.line}};
  std::size_t turn = 0;
  // A bad header is refused before the first batch is asked for. A bad coordinate is found only in
  // the second batch, when the temporary file exists and the first 1000 records are in the
  // writer's block, so those cases also test that the temporary file is removed.
  EXPECT_EQ(writeObjectLines(path.c_str(), c.header,
                             [&](LineRecord* out, std::size_t room) {
                               // A count of zero is what ends the writer's loop.
                               if (turn == batches.size()) return std::size_t{0};
                               const std::vector<LineRecord>& batch = batches[turn++];
                               // The writer offers room for 1024 records, so the batch of 1000
                               // fits in one turn.
                               EXPECT_LE(batch.size(), room);
                               std::copy(batch.begin(), batch.end(), out);
                               return batch.size();
                             }),
            OBJ_WRITE_FAILED);
  EXPECT_EQ(readBytes(path), kOldContent);
  EXPECT_EQ(folderEntries(folder.path()), std::vector<std::string>{"kept.lnz"});
  // The header rewrite refuses the same headers; the line does not matter to it.
  if (c.line.x1 == 0) {
    EXPECT_EQ(rewriteObjectHeader(path.c_str(), object.get()), OBJ_WRITE_FAILED);
    EXPECT_EQ(readBytes(path), kOldContent);
  }
}

// Settings 2 to 9 hold the largest value their columns take, so a case spoils a single field and
// the rest stay valid.
constexpr ObjectHeader kFine{1, 9999, 9999, 9999, 99, 99, 99, 99, 9, 1};
// Changes one field of a copy, counting from zero: index 3 is setting4. Indexes 0 to 6 are
// unsigned fields; 7 and 8 are signed, so -1 reaches them as a negative number.
ObjectHeader with(ObjectHeader h, int index, int value) {
  std::uint16_t* unsignedFields[] = {&h.setting1, &h.setting2, &h.setting3, &h.setting4,
                                     &h.setting5, &h.setting6, &h.setting7};
  if (index < 7) *unsignedFields[index] = static_cast<std::uint16_t>(value);
  if (index == 7) h.setting8 = static_cast<std::int16_t>(value);
  if (index == 8) h.setting9 = static_cast<std::int16_t>(value);
  return h;
}

// A value here is either one digit too long for its column (100 in two places, 10000 in four,
// 100000 in five after the sign) or negative where the column has no place for a sign.
INSTANTIATE_TEST_SUITE_P(
    Values, ValuesBeyondTheirColumns,
    testing::Values(OutOfColumnsCase{"Setting1Of100", with(kFine, 0, 100), {}},
                    OutOfColumnsCase{"Setting2Of10000", with(kFine, 1, 10000), {}},
                    OutOfColumnsCase{"Setting4Of65535", with(kFine, 3, 65535), {}},
                    OutOfColumnsCase{"Setting7Of100", with(kFine, 6, 100), {}},
                    OutOfColumnsCase{"Setting8Of100", with(kFine, 7, 100), {}},
                    OutOfColumnsCase{"NegativeSetting8NeedsASignColumn", with(kFine, 7, -1), {}},
                    OutOfColumnsCase{"Setting9Of10", with(kFine, 8, 10), {}},
                    OutOfColumnsCase{"NegativeSetting9", with(kFine, 8, -1), {}},
                    OutOfColumnsCase{"CoordinateOf100000", kFine, {1, 0, 0, 0, 0, 100000}},
                    OutOfColumnsCase{"CoordinateOfMinus100000", kFine, {1, -100000, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The other side of the refused cases: 99999 and -99999 are one step inside the limit and must be
// saved. The exact text also fixes the zero padding, the sign on every coordinate and Y for a set
// flag.
TEST(SaveLimits, LargestValuesThatFitAreWritten) {
  ScratchFolder folder;
  const std::string path = folder.file("edge.lnz");
  OwnedObject object({{99999, -99999, 0, 0, 0, 0}});
  object->header = kFine;
  ASSERT_EQ(writeObjectFile(path.c_str(), object.get()), OBJ_OK);
  EXPECT_EQ(readBytes(path),
            "01_9999_9999_9999_99_99_99_99_9_Y_\r\n+99999 -99999 +00000 +00000 +00000 +00000_\r\n");
}

TEST(SaveWithoutLoss, FullDiskLeavesTheOldFileAndNoTemporaryFile) {
  ScratchFolder folder;
  const std::string path = folder.file("full.lnz");
  writeBytes(path, kOldContent);
  OwnedObject big;
  // 50000 records of 44 bytes come to about 2.2 MB, far past the limit set below, so the save
  // cannot finish.
  for (int i = 0; i < 50000; ++i) {
    const LineRecord r{i, i, i, -i, -i, -i};
    appendLine(big.get(), &r);
  }
  // A file-size limit makes writes fail with EFBIG part-way, as a full disk
  // would; it is set in a child so the test process keeps its own limits.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal ends the process when the limit is passed. Ignored, it lets write
    // return EFBIG, which is the error path under test.
    std::signal(SIGXFSZ, SIG_IGN);
    // The writer's first block is 262144 bytes, so the first write can stop short at 100000;
    // writeAll then resumes and meets the error with part of the temporary file already on disk.
    rlimit limit{100000, 100000};
    setrlimit(RLIMIT_FSIZE, &limit);
    // _exit skips the exit handlers and the stdio buffers copied from the parent, and hands the
    // save's status over as the exit code.
    _exit(writeObjectFile(path.c_str(), big.get()));
  }
  int status = 0;
  // The wait has a deadline, so a save that hangs fails the test instead of stalling the run; the
  // child is then killed and reaped.
  if (!waitBefore(child, &status, deadlineFromNow())) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    FAIL() << "the save under a file-size limit did not end within " << kPeerPatience.count() << " s";
  }
  // The exit code means something only after a normal exit, so a child ended by a signal has to
  // fail here first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), OBJ_WRITE_FAILED);
  EXPECT_EQ(readBytes(path), kOldContent);
  EXPECT_EQ(folderEntries(folder.path()), std::vector<std::string>{"full.lnz"});
}

TEST(SaveWithoutLoss, KeepsThePermissionBitsOfTheFileItReplaces) {
  ScratchFolder folder;
  const std::string path = folder.file("mode.lnz");
  writeBytes(path, kOldContent);
  // 0640 is not what a new file gets under the common umask 022, which would be 0644, so the match
  // shows that the old mode was carried over.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  OwnedObject object({{1, 2, 3, 4, 5, 6}});
  ASSERT_EQ(writeObjectFile(path.c_str(), object.get()), OBJ_OK);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(SaveWithoutLoss, NewFileGetsTheUsualPermissionsUnderTheUmask) {
  ScratchFolder folder;
  const std::string path = folder.file("new.lnz");
  const mode_t old = umask(022);
  OwnedObject object;
  const ObjectFileStatus status = writeObjectFile(path.c_str(), object.get());
  // The umask belongs to the whole process. It is put back before the first assertion, so a
  // failure cannot leave it changed for later tests.
  umask(old);
  ASSERT_EQ(status, OBJ_OK);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // The temporary file is created with 0666, and the umask 022 takes the write bits from group and
  // others.
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST(SaveWithoutLoss, SavingThroughASymbolicLinkKeepsTheLink) {
  ScratchFolder folder;
  const std::string real = folder.file("real.lnz");
  const std::string link = folder.file("link.lnz");
  writeBytes(real, kOldContent);
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  OwnedObject object({{1, 2, 3, 4, 5, 6}});
  ASSERT_EQ(writeObjectFile(link.c_str(), object.get()), OBJ_OK);
  // The rename must replace the file the link names; done on the link's own name, it would leave a
  // regular file here.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  // A header of 36 bytes and one record of 44 make 80, so the new contents reached the real file.
  EXPECT_EQ(readBytes(real).size(), 80u);
}

// Three ways for the target to fail before a temporary file is made: it is a folder, a folder on
// the way is missing, or the path is empty.
TEST(SaveFailures, FolderAsTargetAndMissingFolderCannotBeOpened) {
  ScratchFolder folder;
  OwnedObject object;
  EXPECT_EQ(writeObjectFile(folder.path().c_str(), object.get()), OBJ_OPEN_FAILED);
  EXPECT_EQ(writeObjectFile(folder.file("no/such/folder.lnz").c_str(), object.get()), OBJ_OPEN_FAILED);
  EXPECT_EQ(writeObjectFile("", object.get()), OBJ_OPEN_FAILED);
  EXPECT_EQ(folderEntries(folder.path()), std::vector<std::string>{});
}

TEST(SaveFailures, ReadOnlyFileAndReadOnlyFolderAreRefusedAndUntouched) {
  ScratchFolder folder;
  const std::string readOnlyFile = folder.file("locked.lnz");
  writeBytes(readOnlyFile, kOldContent);
  ASSERT_EQ(chmod(readOnlyFile.c_str(), 0444), 0);
  // Owned by the unprivileged user, so that only the file's own protection,
  // not the sticky folder, stands between that user and a replacement.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(readOnlyFile.c_str(), 65534, 65534), 0);
  }
  const std::string lockedFolder = folder.file("closed");
  // Without write permission the folder can be searched but takes no new entry, so the path walk
  // succeeds and creating the temporary file is what fails.
  ASSERT_EQ(mkdir(lockedFolder.c_str(), 0555), 0);

  // Root passes permission checks, so the attempts are made as an unprivileged user. The body
  // returns a description of the first thing that went wrong, or an empty string.
  const std::string failure = runAsNobody([&]() -> std::string {
    OwnedObject object({{1, 2, 3, 4, 5, 6}});
    // A rename needs write access only to the folder, so the refusal comes from the trial open of
    // the old file for writing.
    if (writeObjectFile(readOnlyFile.c_str(), object.get()) != OBJ_OPEN_FAILED)
      return "read-only file: expected OBJ_OPEN_FAILED";
    if (readBytes(readOnlyFile) != kOldContent) return "read-only file was changed";
    const std::string inside = lockedFolder + "/new.lnz";
    if (writeObjectFile(inside.c_str(), object.get()) != OBJ_OPEN_FAILED)
      return "read-only folder: expected OBJ_OPEN_FAILED";
    if (access(inside.c_str(), F_OK) == 0) return "a file appeared in the read-only folder";
    // This one writes in place, so opening the target for writing fails by itself.
    if (rewriteObjectHeader(readOnlyFile.c_str(), object.get()) != OBJ_OPEN_FAILED)
      return "header rewrite of a read-only file: expected OBJ_OPEN_FAILED";
    return "";
  });
  EXPECT_EQ(failure, "");
  EXPECT_EQ(folderEntries(folder.path()), (std::vector<std::string>{"closed", "locked.lnz"}));
  EXPECT_EQ(folderEntries(lockedFolder), std::vector<std::string>{});
}

TEST(ReadFailures, MissingFolderFifoAndUnreadableFilesCannotBeOpened) {
  ScratchFolder folder;
  const std::string fifo = folder.file("pipe.lnz");
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so the read
  // has to refuse it without blocking.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  const std::string unreadable = folder.file("secret.lnz");
  writeBytes(unreadable, kOldContent);
  ASSERT_EQ(chmod(unreadable.c_str(), 0600), 0);

  // Starts with one line, so the null head checked below shows that a read which cannot open its
  // file still drops the old contents.
  OwnedObject object({{1, 1, 1, 1, 1, 1}});
  EXPECT_EQ(readObjectFile(folder.file("absent.lnz").c_str(), object.get(), true, true), OBJ_OPEN_FAILED);
  EXPECT_EQ(object->head, nullptr);
  EXPECT_EQ(readObjectFile(folder.path().c_str(), object.get(), true, true), OBJ_OPEN_FAILED);
  EXPECT_EQ(readObjectFile(fifo.c_str(), object.get(), true, true), OBJ_OPEN_FAILED);
  const std::string failure = runAsNobody([&]() -> std::string {
    OwnedObject mine;
    return readObjectFile(unreadable.c_str(), mine.get(), true, true) == OBJ_OPEN_FAILED
               ? ""
               : "unreadable file: expected OBJ_OPEN_FAILED";
  });
  EXPECT_EQ(failure, "");
}

}  // namespace
