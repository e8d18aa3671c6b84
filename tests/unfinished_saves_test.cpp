// Saves killed part-way: whatever moment the process ends at, the document file holds the old
// or the new content, or the next start names a complete copy of the new content; the next
// save leaves no temporary file behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "platform/core/unfinished_saves.hpp"
#include "platform/facilities/fs/file_io.hpp"
#include "tests/temp_files.hpp"

using namespace qel;
using qel::testing::read_text;
using qel::testing::TempDir;
using qel::testing::write_text;
namespace fs = std::filesystem;
using std::chrono::milliseconds;

namespace {

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(UnfinishedSaves, ACopyStaysUntilDiscardedAndIsNamedOnceAtTheNextStart) {
  TempDir dir;
  const fs::path file = dir.path() / "plan.qel";
  write_text(file, "old");
  UnfinishedSaves saves(dir.path() / "copies");

  auto kept = saves.keep(file.string(), "new document");
  ASSERT_TRUE(kept) << kept.error();
  KeptCopy copy = kept.take();
  EXPECT_EQ(read_text(copy.path()), "new document");
  EXPECT_EQ(copy.path().filename().string().substr(16), "-plan.qel");
  // While the save runs, another process neither reports nor removes it.
  EXPECT_TRUE(saves.take_unfinished().empty());
  saves.forget(file.string());
  EXPECT_EQ(names_in(saves.folder()).size(), 2u);
  copy.discard();
  EXPECT_TRUE(names_in(saves.folder()).empty());

  // A save that ended before its file was written: named at the next start, once.
  { KeptCopy left = saves.keep(file.string(), "newer").take(); }
  auto unfinished = saves.take_unfinished();
  ASSERT_EQ(unfinished.size(), 1u);
  EXPECT_EQ(unfinished[0].file, file.string());
  EXPECT_EQ(read_text(unfinished[0].copy), "newer");
  EXPECT_TRUE(saves.take_unfinished().empty());
  EXPECT_TRUE(fs::exists(unfinished[0].copy));
  // The next save of that file removes it; a save of another file does not.
  saves.forget((dir.path() / "other.qel").string());
  EXPECT_TRUE(fs::exists(unfinished[0].copy));
  saves.forget(file.string());
  EXPECT_TRUE(names_in(saves.folder()).empty());

  // Not named: a copy that was never complete, and one the file already holds.
  { KeptCopy done = saves.keep(file.string(), "old").take(); }
  write_text(saves.folder() / "0123456789abcdef.record", file.string());
  write_text(saves.folder() / "0123456789abcdef.part", "half");
  EXPECT_TRUE(saves.take_unfinished().empty());
  EXPECT_TRUE(names_in(saves.folder()).empty());
}

// Whole-file reads and writes at the speed of the disk, for a hundred megabytes.
std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string text;
  in.seekg(0, std::ios::end);
  text.resize(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)));
  in.seekg(0);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  return text;
}

void spit(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
}

// A document of `size` bytes of lines made of `letter`.
std::string document(char letter, std::size_t size) {
  std::string line(63, letter);
  line += '\n';
  std::string text;
  text.reserve(size);
  while (text.size() + line.size() <= size) text += line;
  text.append(size - text.size(), letter);
  return text;
}

// A folder in memory where there is one, so that a hundred megabytes written again and again
// cost no disk.
fs::path sweep_folder() {
  fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / "qel-sweep-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

enum class Owner { user, other_user };

struct Sweep {
  fs::path root = sweep_folder();
  fs::path docs = root / "docs";
  fs::path file = docs / "plan.qel";
  UnfinishedSaves saves{root / "copies"};
  std::string old_document = document('o', 96u << 20);
  std::string new_document = document('n', 100u << 20);
  Owner owner;

  explicit Sweep(Owner o) : owner(o) { fs::create_directories(docs); }
  ~Sweep() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  void put_old_document() {
    spit(file, old_document);
    // Someone else's file in a folder the user may change: the save must write it in place.
    if (owner == Owner::other_user) ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
  }

  // Saves in a child process, slowed by 5 ms a megabyte; kills it after `after` unless it
  // is done by then, or waits for its end. Whether it ended by itself, its save done.
  bool save_in_child(std::optional<milliseconds> after) {
    pid_t child = ::fork();
    if (child == 0) {
      WriteOptions options;
      options.copies = &saves;
      options.after_piece = [] { std::this_thread::sleep_for(milliseconds(5)); };
      _exit(write_file_without_links(file.string(), new_document, options) ? 0 : 1);
    }
    if (after) {
      std::this_thread::sleep_for(*after);
      ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // What the user finds after the kill at `at`, then after the next save.
  void check_after_kill_at(milliseconds at) {
    SCOPED_TRACE("killed after " + std::to_string(at.count()) + " ms");
    const std::string found = slurp(file);
    const bool whole = found == old_document || found == new_document;
    const auto unfinished = saves.take_unfinished();
    if (!whole) {
      ASSERT_EQ(unfinished.size(), 1u) << "a mixed file of " << found.size() << " bytes, and no copy named";
      EXPECT_EQ(unfinished[0].file, file.string());
      EXPECT_TRUE(slurp(unfinished[0].copy) == new_document) << "the copy named is the new document";
    }
    ASSERT_TRUE(write_file_without_links(file.string(), new_document, WriteOptions{std::nullopt, &saves, {}}));
    EXPECT_TRUE(slurp(file) == new_document);
    EXPECT_EQ(names_in(docs), std::vector<std::string>{"plan.qel"}) << "no temporary file beside the document";
    EXPECT_EQ(names_in(saves.folder()), std::vector<std::string>{}) << "no copy left";
  }

  void run() {
    put_old_document();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(save_in_child(std::nullopt));
    const auto whole_save = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(slurp(file) == new_document);
    // Every 100 ms from the start to the end, or a dozen moments where the save takes longer
    // (a busy machine), so that the sweep stays within a minute or so.
    const milliseconds step = std::max(milliseconds(100), whole_save / 12);
    int mixed = 0;
    for (milliseconds at{0}; at <= whole_save + step; at += step) {
      put_old_document();
      save_in_child(at);
      const std::string found = slurp(file);
      if (found != old_document && found != new_document) ++mixed;
      check_after_kill_at(at);
      if (::testing::Test::HasFatalFailure()) return;
    }
    // Written in place, the file is cut through part of the time: those moments were reached.
    if (owner == Owner::other_user) EXPECT_GT(mixed, 0) << "no kill fell inside the write in place";
  }
};

TEST(UnfinishedSaves, KilledAtAnyMomentOfTheSaveOfAHundredMegabyteDocumentTheUsersOwnFile) {
  Sweep(Owner::user).run();
}

TEST(UnfinishedSaves, KilledAtAnyMomentOfTheSaveOfAHundredMegabyteDocumentAnotherUsersFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  Sweep(Owner::other_user).run();
}

}  // namespace
