#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/plugins/fs/file_io.hpp"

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
  EXPECT_EQ(read_whole_file((dir / "link.qel").string()).value(), "new");
}

TEST_F(FileIoTest, ReadingWhatIsNoFileFails) {
  EXPECT_EQ(read_whole_file((dir / "none").string()).error(),
            "failed to open " + (dir / "none").string() + ": No such file or directory");
  EXPECT_FALSE(read_whole_file(dir.string()));
}
