/*
 * Checks Replacement through its public calls: begin makes the new file, the test writes through
 * fd(), and commit, abandon or the destructor ends it. Each test works in a temporary folder that
 * is also the working folder, so names are relative and a listing of "." shows any file left
 * behind. The TEST_P tests run once for each way of making the new file. Refusals are compared by
 * their whole message, in a child without root's rights where those would hide the refusal. The
 * ways a process can end are tried in children, and the parent then looks at what they left.
 */
#include "records/replace_file.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

namespace textio {
namespace {

namespace fs = std::filesystem;

/// A folder of its own for each test, reachable by an unprivileged user,
/// which is the working folder while the test runs.
class ReplaceFile : public ::testing::Test {
 protected:
  // The old working folder is saved before the change, since TearDown has to return to it before
  // it can delete this one.
  void SetUp() override {
    std::string path = (fs::temp_directory_path() / "replace-XXXXXX").string();
    // mkdtemp replaces the six X in place, so path holds the real name only after this call.
    ASSERT_NE(::mkdtemp(path.data()), nullptr);
    dir_ = path;
    // mkdtemp makes the folder with mode 0700. Without read and search rights for others, the
    // child running as user 65534 could not reach the files the tests put here.
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    // Errors go to this variable instead of being thrown, so a failed clean-up does not end the
    // test program.
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::all, ignored);
    // A test may leave a folder without write permission, such as "shut" with mode 0555, and a
    // user other than root could not delete the files in it. The rights are therefore opened
    // before remove_all.
    for (const auto& e : fs::recursive_directory_iterator(dir_, ignored))
      if (e.is_directory(ignored)) fs::permissions(e.path(), fs::perms::all, ignored);
    fs::remove_all(dir_, ignored);
  }

  static void put(const std::string& name, const std::string& bytes, mode_t mode = 0644) {
    // The unnamed stream is destroyed at the end of this statement, so the bytes are written and
    // the file closed before chmod. The mode is set by chmod because the umask would cut down a
    // mode given at creation.
    std::ofstream(name, std::ios::binary) << bytes;
    ::chmod(name.c_str(), mode);
  }
  static std::string contents(const std::string& name) {
    // A file that cannot be opened reads as "", the same as an empty one, so the tests compare
    // with bytes that are not empty.
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  /// The names in folder, hidden ones included.
  static std::set<std::string> entries(const std::string& folder = ".") {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
  }
  static void write_all(int fd, const std::string& bytes) {
    // A short write counts as a failure too. A failed ASSERT here leaves only this helper: the
    // test is marked failed but runs on.
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  fs::path dir_;
  fs::path old_;
};

/// Both ways of making the new file: without a name, and the hidden name
/// used where the file system has no unnamed files.
class ReplaceFileBothWays : public ReplaceFile, public ::testing::WithParamInterface<NewFile> {};

// GetParam() returns one of these two values, so each TEST_P below runs twice.
INSTANTIATE_TEST_SUITE_P(Ways, ReplaceFileBothWays,
                         ::testing::Values(NewFile::unnamed_where_possible, NewFile::named));

TEST_P(ReplaceFileBothWays, NewBytesTakeThePlaceOfTheOldOnlyAtCommit) {
  // Mode 0640 differs from the 0644 that a plain new file gets under the common umask of 022, so
  // finding it after the commit shows that the mode came from the old file.
  put("opts.txt", "old\r\n", 0640);
  struct stat before{};
  ASSERT_EQ(::stat("opts.txt", &before), 0);
  Replacement r;
  ASSERT_FALSE(r.begin("opts.txt", GetParam()));
  write_all(r.fd(), "new\r\n");
  // The write has already reached the new file, yet the name still leads to the old bytes: nothing
  // shows before commit.
  EXPECT_EQ(contents("opts.txt"), "old\r\n");
  ASSERT_FALSE(r.commit());
  EXPECT_FALSE(r.active());
  EXPECT_EQ(contents("opts.txt"), "new\r\n");
  struct stat after{};
  ASSERT_EQ(::stat("opts.txt", &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_NE(after.st_ino, before.st_ino);  // a new file, not the old one written over
  // The listing includes hidden names, so a temporary name left after the commit would make the
  // sets differ.
  EXPECT_EQ(entries(), std::set<std::string>{"opts.txt"});
}

TEST_P(ReplaceFileBothWays, LinksAreFollowedToTheFileTheyLeadToAndStay) {
  fs::create_directory("real");
  put("real/opts.txt", "old\r\n", 0600);
  // A relative link is resolved from the folder that holds it, not from the working folder. The
  // chain from links/first works only if each step is joined to its own link's folder.
  fs::create_symlink("real/opts.txt", "second");  // relative to the link's own folder
  fs::create_directory("links");
  fs::create_symlink("../second", "links/first");
  Replacement r;
  ASSERT_FALSE(r.begin("links/first", GetParam()));
  // The path grows by one link at a time: "links/first" holds "../second", giving
  // "links/../second"; that holds "real/opts.txt", giving "links/../real/opts.txt". The ".." is
  // kept, not folded away.
  EXPECT_EQ(r.target(), "links/../real/opts.txt");
  write_all(r.fd(), "new\r\n");
  ASSERT_FALSE(r.commit());
  EXPECT_TRUE(fs::is_symlink("links/first"));
  EXPECT_TRUE(fs::is_symlink("second"));
  EXPECT_EQ(contents("real/opts.txt"), "new\r\n");
  EXPECT_EQ(fs::status("real/opts.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  // All three folders are listed, since a new file could have been left beside a link as well as
  // beside the target.
  EXPECT_EQ(entries(), (std::set<std::string>{"links", "real", "second"}));
  EXPECT_EQ(entries("real"), std::set<std::string>{"opts.txt"});
  EXPECT_EQ(entries("links"), std::set<std::string>{"first"});
}

TEST_P(ReplaceFileBothWays, AMissingFileIsMadeAsAPlainRunMakesIt) {
  // The umask belongs to the whole process. Both begin calls run under 027, and the assertions
  // wait until the old mask is back, so a failing one cannot leave 027 to later tests.
  const mode_t mask = ::umask(027);
  fs::create_symlink("made.txt", "dangling");
  Replacement fresh;
  const auto begun = fresh.begin("fresh.txt", GetParam());
  // This replacement starts while the first is still under way, so two new files exist in the same
  // folder at once and must not disturb each other.
  Replacement through;
  const auto linked = through.begin("dangling", GetParam());
  ::umask(mask);
  ASSERT_FALSE(begun);
  ASSERT_FALSE(linked);
  write_all(fresh.fd(), "a\r\n");
  write_all(through.fd(), "b\r\n");
  ASSERT_FALSE(fresh.commit());
  ASSERT_FALSE(through.commit());
  EXPECT_EQ(contents("fresh.txt"), "a\r\n");
  EXPECT_EQ(contents("made.txt"), "b\r\n");
  EXPECT_TRUE(fs::is_symlink("dangling"));
  struct stat st{};
  ASSERT_EQ(::stat("fresh.txt", &st), 0);
  // A plain creation asks for 0666, and 0666 without the bits of 027 is 0640. The mask was
  // restored before the commit, so it is the mask in force at begin that counts.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(entries(), (std::set<std::string>{"dangling", "fresh.txt", "made.txt"}));
}

TEST_P(ReplaceFileBothWays, AbandonedOrDroppedLeavesTheOldFileAndNothingBeside) {
  put("opts.txt", "old\r\n");
  {
    // The first block abandons explicitly, the second leaves it to the destructor, and the third
    // does so for a target that did not exist, which must not appear as an empty file.
    Replacement r;
    ASSERT_FALSE(r.begin("opts.txt", GetParam()));
    write_all(r.fd(), "new\r\n");
    r.abandon();
    EXPECT_FALSE(r.active());
    // An empty optional means that no failure occurred, so commit after abandon returns quietly
    // and must not touch opts.txt.
    EXPECT_FALSE(r.commit());  // nothing under way: nothing to do
  }
  {
    Replacement r;
    ASSERT_FALSE(r.begin("opts.txt", GetParam()));
    write_all(r.fd(), "new\r\n");
  }
  {
    Replacement r;
    ASSERT_FALSE(r.begin("missing.txt", GetParam()));
  }
  EXPECT_EQ(contents("opts.txt"), "old\r\n");
  EXPECT_EQ(entries(), std::set<std::string>{"opts.txt"});
}

TEST_F(ReplaceFile, RefusalsSayWhyAndMakeNothing) {
  put("opts.txt", "old\r\n");
  put("twice.txt", "old\r\n");
  // A second name for the same file raises its link count to 2, the number the expected message
  // gives.
  ASSERT_EQ(::link("twice.txt", "again.txt"), 0);
  fs::create_directory("folder");
  ASSERT_EQ(::mkfifo("fifo", 0644), 0);
  // The two links point at each other, so following them never reaches a file. The system's limit
  // on links ends the search.
  fs::create_symlink("loop_b", "loop_a");
  fs::create_symlink("loop_a", "loop_b");
  // Taken once all the fixtures are in place, so the comparison at the end finds anything that a
  // refused begin made.
  const std::set<std::string> before = entries();
  struct Case {
    std::string name;
    std::string message;
  };
  const Case cases[] = {
      {"folder", "Cannot open file 'folder': Is a directory"},
      {"missing/opts.txt", "Cannot open file 'missing/opts.txt': No such file or directory"},
      {"opts.txt/inner", "Cannot open file 'opts.txt/inner': Not a directory"},
      {"fifo", "Cannot replace file 'fifo': it is not a regular file"},
      {"twice.txt",
       "Cannot replace file 'twice.txt': it has 2 hard links, and the other names would keep the "
       "old contents"},
      {"loop_a", "Cannot open file 'loop_a': Too many levels of symbolic links"},
      {"", "Cannot open file '': No such file or directory"},
  };
  for (const Case& c : cases) {
    for (const NewFile how : {NewFile::unnamed_where_possible, NewFile::named}) {
      Replacement r;
      const auto failed = r.begin(c.name, how);
      // Here the optional must hold a value: it carries the failure. The name is added to the
      // output because the loop covers many cases.
      ASSERT_TRUE(failed) << c.name;
      EXPECT_EQ(failed->cause, Cause::cannot_open) << c.name;
      EXPECT_EQ(failed->message, c.message);
      EXPECT_FALSE(r.active());
    }
  }
  EXPECT_EQ(entries(), before);
  EXPECT_EQ(contents("twice.txt"), "old\r\n");
}

/// Runs check as the unprivileged user (root may write anything) in a child
/// process; returns what it wrote, or "" when the test cannot drop root.
std::string as_nobody(const std::function<std::string()>& check) {
  int out[2];
  // The child's answer comes back through a pipe, because a change to a string in the child does
  // not reach the parent's memory.
  if (::pipe(out) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    // The groups go first and the user last: after setuid the process no longer has the right to
    // change its groups. A run that did not start as root skips this and checks as its own user.
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(3);
    // The child leaves by _exit afterwards, so it does not run the parent's exit handlers or carry
    // on with the remaining tests.
    const std::string said = check();
    (void)!::write(out[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(out[1]);
  std::string said;
  char buffer[512];
  // The loop ends when read returns 0, which needs every write end closed, the parent's own
  // included. Reading before waitpid also keeps a child with much to say from blocking on a full
  // pipe.
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
    said.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal or with a status other than 0, such as the 3 given when root could
  // not be dropped, yields this text, which no expected answer equals.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed";
  return said;
}

TEST_F(ReplaceFile, WhatThisUserMayNotWriteIsRefusedAsAPlainRunRefusesIt) {
  put("ro.txt", "old\r\n", 0444);
  fs::create_directory("shut");
  put("shut/opts.txt", "old\r\n", 0666);
  ::chmod("shut", 0555);
  // The messages give the folder by its absolute path although the names passed to begin are
  // relative, so the expected text is built from dir_.
  const std::string folder = (dir_ / "shut").string();
  const std::string said = as_nobody([] {
    std::string s;
    // The child inherits the working folder, so these relative names lead to the same files as in
    // the parent.
    for (const char* name : {"ro.txt", "shut/opts.txt", "shut/new.txt"}) {
      Replacement r;
      const auto failed = r.begin(name);
      s += failed ? (failed->cause == Cause::read_only ? "read-only: " : "") + failed->message : "begun";
      s += "\n";
    }
    return s;
  });
  EXPECT_EQ(said, "read-only: Cannot write to file opened for READ\n"
                  "Cannot replace file 'shut/opts.txt': no file can be made in its folder '" +
                      folder + "': Permission denied\n"
                               "Cannot replace file 'shut/new.txt': no file can be made in its folder '" +
                      folder + "': Permission denied\n");
  EXPECT_EQ(contents("ro.txt"), "old\r\n");
  EXPECT_EQ(contents("shut/opts.txt"), "old\r\n");
  EXPECT_EQ(entries("shut"), std::set<std::string>{"opts.txt"});
}

TEST_F(ReplaceFile, OwnerAndGroupAreKeptWhereTheUserMayGiveThem) {
  put("theirs.txt", "old\r\n", 0664);
  if (::geteuid() != 0) GTEST_SKIP() << "only root gives a file to another user";
  // Root's own new file would belong to user 0, so finding 65534 after the commit shows that owner
  // and group were carried over.
  ASSERT_EQ(::chown("theirs.txt", 65534, 65534), 0);
  Replacement r;
  ASSERT_FALSE(r.begin("theirs.txt"));
  write_all(r.fd(), "new\r\n");
  ASSERT_FALSE(r.commit());
  struct stat st{};
  ASSERT_EQ(::stat("theirs.txt", &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(contents("theirs.txt"), "new\r\n");
}

/// The ways a process ends before the commit: the old file stays and no
/// new one is left beside it. The child checks that a hidden file was
/// there to remove (exit 9 when not).
TEST_F(ReplaceFile, NoWayOutLeavesAFileBeside) {
  put("opts.txt", "old\r\n");
  // Runs inside the child of a death test. Exit code 8 means that begin failed and 9 that the
  // folder did not hold the expected two files, so neither can pass for the ending under test.
  const auto begun_named = [] {
    // Never destroyed: what removes its file is the way out itself.
    static Replacement* const r = new Replacement;
    if (r->begin("opts.txt", NewFile::named)) ::_exit(8);
    (void)!::write(r->fd(), "new", 3);
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(".")) ++n;
    // Two entries are opts.txt and the hidden new file. A file left by an earlier child would make
    // it three and fail this check as well.
    if (n != 2) ::_exit(9);
  };
  // EXPECT_EXIT runs the statement in a child process, so the test goes on after each of these
  // endings.
  EXPECT_EXIT((begun_named(), std::raise(SIGTERM)), ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_EXIT((begun_named(), std::raise(SIGHUP)), ::testing::KilledBySignal(SIGHUP), "");
  EXPECT_EXIT((begun_named(), std::exit(3)), ::testing::ExitedWithCode(3), "");
  EXPECT_EXIT((begun_named(), std::abort()), ::testing::KilledBySignal(SIGABRT), "");
  // A handler installed before (the line editor's) still runs, after the
  // file is gone.
  EXPECT_EXIT(
      {
        std::signal(SIGINT, [](int) {
          std::size_t n = 0;
          // One entry means that only opts.txt is left, so the hidden file went before this
          // handler ran: exit 7. Any other count gives 6 and fails the test.
          for ([[maybe_unused]] const auto& e : fs::directory_iterator(".")) ++n;
          ::_exit(n == 1 ? 7 : 6);
        });
        begun_named();
        std::raise(SIGINT);
      },
      ::testing::ExitedWithCode(7), "");
  // An unnamed new file goes with the process, whatever ends it.
  EXPECT_EXIT(
      {
        Replacement r;
        if (r.begin("opts.txt")) ::_exit(8);
        (void)!::write(r.fd(), "new", 3);
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(".")) ++n;
        if (n != 1) ::_exit(9);
        std::raise(SIGKILL);
      },
      ::testing::KilledBySignal(SIGKILL), "");
  // The last child was ended by SIGKILL, which no handler can catch. Its new file had no name,
  // which is why it counted one entry while the file was open and why nothing is left to remove
  // here.
  EXPECT_EQ(contents("opts.txt"), "old\r\n");
  EXPECT_EQ(entries(), std::set<std::string>{"opts.txt"});
}

}  // namespace
}  // namespace textio
