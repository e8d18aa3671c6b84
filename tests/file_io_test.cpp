#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/core/fs_scope.hpp"
#include "platform/plugins/fs/file_io.hpp"
#include "platform/plugins/fs/link_free_open.hpp"

using namespace qel;
namespace fs = std::filesystem;

namespace {

class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qel-io-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(dir); }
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
  const std::string bytes("<a>\0\xff\r\n\xef\xbb\xbf</a>", 14);
  ASSERT_TRUE(write_file_atomically(path, "an older and longer content"));
  ::chmod(path.c_str(), 0640);
  ASSERT_TRUE(write_file_atomically(path, bytes));
  EXPECT_EQ(read_whole_file(path).value(), bytes);
  struct stat st {};
  ::stat(path.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(entries(), std::vector<std::string>{"a.qel"});  // no temporary file left
  ASSERT_TRUE(write_file_atomically(path, ""));
  EXPECT_EQ(read_whole_file(path).value(), "");
}

TEST_F(FileIoTest, AFailedWriteLeavesWhatWasThere) {
  fs::create_directory(dir / "folder");
  std::ofstream(dir / "folder" / "inside") << "kept";
  auto onto_folder = write_file_atomically((dir / "folder").string(), "x");
  EXPECT_FALSE(onto_folder);
  EXPECT_EQ(read_whole_file((dir / "folder" / "inside").string()).value(), "kept");
  EXPECT_FALSE(write_file_atomically((dir / "missing" / "a.qel").string(), "x"));
  EXPECT_EQ(entries(), std::vector<std::string>{"folder"});
}

TEST_F(FileIoTest, AWriteThroughALinkReplacesTheLinkedFileAndKeepsTheLink) {
  std::ofstream(dir / "target.qel") << "old";
  fs::create_symlink(dir / "target.qel", dir / "link.qel");
  // The shell resolves a path before it writes; written at the resolved path, the link stays.
  ASSERT_TRUE(write_file_atomically(fs::canonical(dir / "link.qel").string(), "new"));
  EXPECT_TRUE(fs::is_symlink(dir / "link.qel"));
  EXPECT_EQ(read_whole_file((dir / "target.qel").string()).value(), "new");
}

TEST_F(FileIoTest, ReadingWhatIsNoFileFails) {
  EXPECT_EQ(read_whole_file((dir / "none").string()).error(),
            "failed to open " + (dir / "none").string() + ": No such file or directory");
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
  for (auto open : {&open_without_links, &open_without_links_by_component}) {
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
      errno = 0;
      int fd = open(c.path, c.flags, 0600);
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
  auto judged = resolve_path((dir / "home" / "docs" / "a.qel").string());
  ASSERT_TRUE(judged);
  // Between the judgement and the open the folder turns into a link out of the home.
  fs::rename(dir / "home" / "docs", dir / "home" / "docs-moved");
  fs::create_symlink(dir / "outside", dir / "home" / "docs");
  EXPECT_FALSE(read_whole_file(judged.value()));
  EXPECT_FALSE(write_file_atomically(judged.value(), "overwritten"));
  EXPECT_EQ(read_whole_file((dir / "outside" / "a.qel").string()).value(), "theirs");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir / "outside")) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"a.qel"});

  // The file itself swapped for a link: the read and the write both refuse it.
  fs::remove(dir / "home" / "docs");
  fs::rename(dir / "home" / "docs-moved", dir / "home" / "docs");
  fs::remove(dir / "home" / "docs" / "a.qel");
  fs::create_symlink(dir / "outside" / "a.qel", dir / "home" / "docs" / "a.qel");
  EXPECT_FALSE(read_whole_file(judged.value()));
  EXPECT_FALSE(write_file_atomically(judged.value(), "overwritten"));
  EXPECT_EQ(read_whole_file((dir / "outside" / "a.qel").string()).value(), "theirs");
}
