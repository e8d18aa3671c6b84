/*
 * Checks how whole files are read and written: which paths are refused, what a failed write leaves
 * behind, and which error text comes back. Each test gets a fresh folder under /tmp from the
 * fixture, which deletes it afterwards. Many tests list a folder after the write, since a leftover
 * temporary file would show up there. Permission tests pass the write through as_ordinary_user,
 * and compare inode numbers to tell a replaced file from one rewritten in place.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <thread>

#include "platform/core/call_body.hpp"
#include "platform/core/resolve_path.hpp"
#include "platform/facilities/fs/file_io.hpp"
#include "platform/facilities/fs/link_free_open.hpp"

using namespace qel;
namespace fs = std::filesystem;

namespace {

class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/qel-io-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Sorted because directory_iterator gives no fixed order; tests compare the whole list.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir;
};

}  // namespace

TEST_F(FileIoTest, AWriteReplacesTheContentWithExactlyTheBytesAndKeepsTheMode) {
  const std::string path = (dir / "a.qel").string();
  // The length is spelled out because a plain C string would end at the NUL, after 3 of the 14
  // bytes. The CR LF and the bytes that are not ASCII would show any text conversion.
  const std::string bytes("<a>\0\xff\r\n\xef\xbb\xbf</a>", 14);
  ASSERT_TRUE(write_file_without_links(path, "an older and longer content"));
  ::chmod(path.c_str(), 0640);
  ASSERT_TRUE(write_file_without_links(path, bytes));
  EXPECT_EQ(read_whole_file(path).value(), bytes);
  struct stat st {};
  ::stat(path.c_str(), &st);
  // The mask drops the file type bits from st_mode, leaving the permissions to compare with the
  // 0640 set before the second write.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(entries(), std::vector<std::string>{"a.qel"});  // no temporary file left
  ASSERT_TRUE(write_file_without_links(path, ""));
  EXPECT_EQ(read_whole_file(path).value(), "");
}

TEST_F(FileIoTest, AFailedWriteLeavesWhatWasThere) {
  fs::create_directory(dir / "folder");
  std::ofstream(dir / "folder" / "inside") << "kept";
  // The target is a folder with something in it, so a write that cleared the way first would lose
  // the inner file.
  auto onto_folder = write_file_without_links((dir / "folder").string(), "x");
  EXPECT_FALSE(onto_folder);
  EXPECT_EQ(read_whole_file((dir / "folder" / "inside").string()).value(), "kept");
  // Missing parent folders are not created, and the listing below proves that neither failure left
  // anything behind.
  EXPECT_FALSE(write_file_without_links((dir / "missing" / "a.qel").string(), "x"));
  EXPECT_EQ(entries(), std::vector<std::string>{"folder"});
}

TEST_F(FileIoTest, AWriteThroughALinkReplacesTheLinkedFileAndKeepsTheLink) {
  std::ofstream(dir / "target.qel") << "old";
  fs::create_symlink(dir / "target.qel", dir / "link.qel");
  // The shell resolves a path before it writes; written at the resolved path, the link stays.
  ASSERT_TRUE(write_file_without_links(fs::canonical(dir / "link.qel").string(), "new"));
  EXPECT_TRUE(fs::is_symlink(dir / "link.qel"));
  EXPECT_EQ(read_whole_file((dir / "target.qel").string()).value(), "new");
}

TEST_F(FileIoTest, ReadingWhatIsNoFileFails) {
  EXPECT_EQ(read_whole_file((dir / "none").string()).error(),
            "failed to open " + (dir / "none").string() + ": No such file or directory");
  // A plain read-only open of a folder succeeds on Linux, so the missing-file case above does not
  // cover this one.
  EXPECT_FALSE(read_whole_file(dir.string()));
}

TEST_F(FileIoTest, AnOpenFollowsNoLinkOnTheWay) {
  fs::create_directories(dir / "real" / "sub");
  std::ofstream(dir / "real" / "sub" / "f") << "x";
  fs::create_symlink(dir / "real", dir / "linked");
  fs::create_symlink(dir / "real" / "sub" / "f", dir / "real" / "lf");
  const std::string d = dir.string();
  struct Case {
    std::string path;
    int flags;
    int error;  // 0: opens
  };
  // Both ways of opening run the same table, so they must agree on which paths open and on the
  // error for the rest.
  for (auto open : {&open_without_links, &open_without_links_by_component}) {
    // Doubled slashes and "." do no harm, but ".." fails with EXDEV even where it leads back to an
    // existing file. A link as the last part gives ELOOP also with O_CREAT, so nothing is created
    // through it.
    for (const Case& c : std::vector<Case>{
             {d + "/real/sub/f", O_RDONLY, 0},
             {d + "//real/./sub/f", O_RDONLY, 0},
             {d + "/real/sub", O_RDONLY | O_DIRECTORY, 0},
             {"/", O_RDONLY | O_DIRECTORY, 0},
             {d + "/real/lf", O_RDONLY, ELOOP},
             {d + "/real/lf", O_WRONLY | O_CREAT, ELOOP},
             {d + "/linked/sub/f", O_RDONLY, -1},  // ELOOP or ENOTDIR, as the walk meets the link
             {d + "/real/sub/../sub/f", O_RDONLY, EXDEV},
             {d + "/real/missing", O_RDONLY, ENOENT},
         }) {
      // Cleared so that an error left by the previous case cannot satisfy the check.
      errno = 0;
      int fd = open(c.path, c.flags, 0600);
      // Skipped after a failed open, so errno is still the one open set when it is compared below.
      if (fd >= 0) ::close(fd);
      if (c.error == 0) {
        EXPECT_GE(fd, 0) << c.path << ": " << std::strerror(errno);
      } else {
        EXPECT_LT(fd, 0) << c.path;
        const bool expected = c.error > 0 ? errno == c.error : errno == ELOOP || errno == ENOTDIR;
        EXPECT_TRUE(expected) << c.path << ": " << std::strerror(errno);
      }
    }
  }
}

TEST_F(FileIoTest, ALinkPutInPlaceAfterThePathWasJudgedIsNotFollowed) {
  fs::create_directories(dir / "home" / "docs");
  fs::create_directories(dir / "outside");
  std::ofstream(dir / "home" / "docs" / "a.qel") << "mine";
  std::ofstream(dir / "outside" / "a.qel") << "theirs";
  // Resolved while docs is still a real folder. The result is only a string, so after the swap the
  // same path would lead through the new link to outside/a.qel.
  auto judged = resolve_path((dir / "home" / "docs" / "a.qel").string());
  ASSERT_TRUE(judged);
  // Between the judgement and the open the folder turns into a link out of the home.
  fs::rename(dir / "home" / "docs", dir / "home" / "docs-moved");
  fs::create_symlink(dir / "outside", dir / "home" / "docs");
  EXPECT_FALSE(read_whole_file(judged.value()));
  EXPECT_FALSE(write_file_without_links(judged.value(), "overwritten"));
  EXPECT_EQ(read_whole_file((dir / "outside" / "a.qel").string()).value(), "theirs");
  // The listing matters as much as the content: a temporary file made through the linked folder
  // would have landed here.
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir / "outside")) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"a.qel"});

  // The file itself swapped for a link: the read and the write both refuse it.
  fs::remove(dir / "home" / "docs");
  // fs::remove took away the link itself and not the folder it names, so the real docs can have
  // its name back. Now just the last part of the path becomes a link.
  fs::rename(dir / "home" / "docs-moved", dir / "home" / "docs");
  fs::remove(dir / "home" / "docs" / "a.qel");
  fs::create_symlink(dir / "outside" / "a.qel", dir / "home" / "docs" / "a.qel");
  EXPECT_FALSE(read_whole_file(judged.value()));
  EXPECT_FALSE(write_file_without_links(judged.value(), "overwritten"));
  EXPECT_EQ(read_whole_file((dir / "outside" / "a.qel").string()).value(), "theirs");
}

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// Runs `write` as an ordinary user: as `nobody` in a child process when the tests run as
// root (whom no permission stops), else as the user running them. Gives "" or the error.
std::string as_ordinary_user(const std::function<Status()>& write) {
  auto text = [](const Status& s) { return s ? std::string() : s.error(); };
  if (::geteuid() != 0) return text(write());
  // The child has its own copy of memory, so its result can only come back through a pipe.
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return "no pipe";
  // The child ends with _exit, so it neither carries on with the remaining tests nor flushes
  // output buffers copied from the parent.
  pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    // Groups go first and the user id last, because once the process is no longer root it may not
    // change its groups. Clearing the supplementary groups matters too, as one of root's could
    // still grant access.
    std::string result = ::setgroups(0, nullptr) == 0 && ::setresgid(kNogroup, kNogroup, kNogroup) == 0 &&
                                 ::setresuid(kNobody, kNobody, kNobody) == 0
                             ? text(write())
                             : "cannot become nobody";
    if (result.empty()) result = "ok";
    (void)!::write(pipe_fds[1], result.data(), result.size());
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string result;
  char buffer[512];
  // Ends at end of file, which comes only because the parent closed its own write end first.
  // Reading before waitpid also keeps the child from blocking on a full pipe.
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<size_t>(n));
  ::close(pipe_fds[0]);
  ::waitpid(child, nullptr, 0);
  return result == "ok" ? "" : result;
}

// The user the writes run as: nobody under root, else the one running the tests.
uid_t ordinary_uid() { return ::geteuid() == 0 ? kNobody : ::geteuid(); }

// A file renamed over the path brings its own inode number, while a write into the existing file
// keeps the old one.
ino_t inode_of(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_ino;
}

}  // namespace

TEST_F(FileIoTest, AFileTheUserMayNotWriteIsNeverReplacedAndOneTheyMayWriteIsSaved) {
  struct Case {
    std::string name;
    mode_t mode;
    bool own;            // the file belongs to the user who writes
    bool folder_writable;
    bool saved;          // else refused with the file as it was
    bool in_place;       // saved into the same file
  };
  ::chmod(dir.c_str(), 0755);
  // The chmod above lets nobody pass through the folder, which mkdtemp made 0700. Replacing a file
  // needs only a writable folder, so read-only.txt could be replaced despite its 0444; the table
  // demands a refusal. Two cases must be saved in place: foreign-shared.txt, as a replacement
  // would belong to the writer, and in-locked-folder.txt, as no new file can be made beside it.
  const std::vector<Case> cases{
      {"own.txt", 0644, true, true, true, false},
      {"read-only.txt", 0444, true, true, false, false},
      {"no-access.txt", 0000, true, true, false, false},
      {"foreign.txt", 0644, false, true, false, false},
      {"foreign-shared.txt", 0666, false, true, true, true},  // keeps its owner
      {"in-locked-folder.txt", 0644, true, false, true, true},
      {"read-only-in-locked-folder.txt", 0444, true, false, false, false},
  };
  for (const Case& c : cases) {
    if (!c.own && ::geteuid() != 0) {
      std::cout << "skipped " << c.name << ": handing a file to another user needs root\n";
      continue;
    }
    const fs::path folder = dir / (c.name + ".d");
    fs::create_directory(folder);
    const fs::path file = folder / c.name;
    std::ofstream(file) << "old content";
    // A foreign file belongs to root here, since the check above skips these cases for other
    // users.
    const uid_t owner = c.own ? ordinary_uid() : ::geteuid();
    // A group of -1 leaves the group as it is.
    ASSERT_EQ(::chown(file.c_str(), owner, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    ASSERT_EQ(::chown(folder.c_str(), ordinary_uid(), static_cast<gid_t>(-1)), 0);
    // Locked only now, after the file is in place: an ordinary user could not create it in a 0555
    // folder.
    ASSERT_EQ(::chmod(folder.c_str(), c.folder_writable ? 0755 : 0555), 0);
    const ino_t before = inode_of(file);

    std::string error = as_ordinary_user([&] { return write_file_without_links(file.string(), "new"); });
    ::chmod(folder.c_str(), 0755);
    ::chmod(file.c_str(), 0644);
    // The modes were opened up again just before, so that an ordinary user can read even
    // no-access.txt here and TearDown can empty the locked folders.
    EXPECT_EQ(error.empty(), c.saved) << c.name << ": " << error;
    EXPECT_EQ(read_whole_file(file.string()).value(), c.saved ? "new" : "old content") << c.name;
    if (!c.saved) {
      EXPECT_EQ(error, "failed to write " + file.string() + ": Permission denied") << c.name;
    }
    if (c.saved) {
      EXPECT_EQ(inode_of(file) == before, c.in_place) << c.name;
    }
    struct stat st {};
    ::stat(file.c_str(), &st);
    EXPECT_EQ(st.st_uid, owner) << c.name;
    // The file is the only entry, so neither a save nor a refusal left a temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << c.name;
  }
}

TEST_F(FileIoTest, AnInPlaceWriteShortensALongerFile) {
  ::chmod(dir.c_str(), 0755);
  fs::create_directory(dir / "locked");
  const fs::path file = dir / "locked" / "a.qel";
  std::ofstream(file) << "a much longer old content";
  ASSERT_EQ(::chown(file.c_str(), ordinary_uid(), static_cast<gid_t>(-1)), 0);
  // With no new file possible in the folder, the write has to go into the existing one.
  ASSERT_EQ(::chmod((dir / "locked").c_str(), 0555), 0);
  // Without truncation the 5 new bytes would cover only the start of the 25 old ones, giving
  // "shorth longer old content".
  EXPECT_EQ(as_ordinary_user([&] { return write_file_without_links(file.string(), "short"); }), "");
  // Here there is no old file to write into, so the error is about creating one.
  EXPECT_EQ(as_ordinary_user([&] { return write_file_without_links((dir / "locked" / "new.qel").string(), "x"); }),
            "failed to create a file beside " + (dir / "locked" / "new.qel").string() + ": Permission denied");
  ::chmod((dir / "locked").c_str(), 0755);
  EXPECT_EQ(read_whole_file(file.string()).value(), "short");
}

TEST_F(FileIoTest, PipesSocketsDevicesAndFoldersAreRefusedAtOnce) {
  const fs::path fifo = dir / "fifo", socket_path = dir / "socket";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copies at most one byte less than the array holds; the zeroed struct supplies the final NUL.
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  // Binding is what creates the socket file at this path.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  fs::create_directory(dir / "folder");
  struct Case {
    std::string path, kind;
  };
  for (const Case& c : std::vector<Case>{{fifo.string(), "a named pipe"},
                                         {socket_path.string(), "a socket"},
                                         {"/dev/null", "a device"},
                                         {"/dev/zero", "a device"},
                                         {(dir / "folder").string(), "a folder"}}) {
    // Opening a pipe for reading can block until a writer comes, so the read runs in its own
    // thread and a hang becomes a failure after three seconds instead of stopping the whole run.
    std::promise<Result<std::string>> promise;
    auto future = promise.get_future();
    std::thread reader([&] { promise.set_value(read_whole_file(c.path)); });
    if (future.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
      ADD_FAILURE() << "the read of " << c.path << " waits";
      std::ofstream unblock(fifo);  // a writer lets a blocked pipe read end
    }
    // Joined before the next case, as the thread refers to this iteration's promise and c.
    reader.join();
    auto read = future.get();
    EXPECT_EQ(read ? "" : read.error(), "failed to read " + c.path + ": it is " + c.kind + ", not a regular file");
    if (c.path.starts_with("/dev/")) continue;  // never written to, even refused
    auto written = write_file_without_links(c.path, "x");
    EXPECT_EQ(written ? "" : written.error(), "failed to write " + c.path + ": it is " + c.kind + ", not a regular file");
  }
  ::close(sock);
}

TEST_F(FileIoTest, AFileOverTheReplyCapIsRefusedBeforeItIsRead) {
  const fs::path big = dir / "big.bin", fits = dir / "fits.bin";
  // resize_file needs an existing file, so an empty one is created first.
  std::ofstream(big).close();
  fs::resize_file(big, kMaxReplyBody + 1);  // sparse: no disk used
  std::ofstream(fits) << std::string(70000, 'y');
  EXPECT_EQ(read_whole_file(big.string()).error(),
            "failed to read " + big.string() + ": the file is larger than 256 MiB, the most a reply carries");
  // 70000 bytes are more than 64 KiB, so a reader that stopped after one block of that size would
  // fall short.
  EXPECT_EQ(read_whole_file(fits.string()).value(), std::string(70000, 'y'));
}
