#include <gtest/gtest.h>

#include <zip.h>

#include <random>

#include "platform/facilities/updater/windows_install.hpp"
#include "platform/facilities/updater/zip_archive.hpp"
#include "tests/update_fixtures.hpp"

namespace {

using namespace qel::updater;
using Bytes = std::vector<std::uint8_t>;
using Files = std::vector<std::pair<std::string, std::string>>;  // a name ending in '/' is a folder

// A real archive, written by libzip (entries deflated).
Bytes make_zip(const Files& files) {
  qel::testing::TempDir temp;
  const std::string path = (temp.path() / "package.zip").string();
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  EXPECT_NE(archive, nullptr) << error;
  for (const auto& [name, data] : files) {
    if (name.ends_with('/')) {
      EXPECT_GE(zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8), 0) << name;
      continue;
    }
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    EXPECT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << name;
  }
  EXPECT_EQ(zip_close(archive), 0);
  return qel::testing::read_bytes(path);
}

std::string text_of(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(ZipArchive, ReadsEveryEntryWithItsBytesInArchiveOrder) {
  const std::string big(200 * 1024, 'q');  // more than one read chunk, deflated
  auto entries = read_zip_archive(make_zip({{"docs/", ""}, {"docs/readme.txt", "read me"}, {"setup.exe", "MZ..."},
                                            {"data.bin", big}}));
  ASSERT_TRUE(entries) << entries.error();
  ASSERT_EQ(entries.value().size(), 4u);
  EXPECT_TRUE(entries.value()[0].is_folder());
  EXPECT_EQ(entries.value()[1].name, "docs/readme.txt");
  EXPECT_EQ(text_of(entries.value()[1].bytes), "read me");
  EXPECT_EQ(text_of(entries.value()[2].bytes), "MZ...");
  EXPECT_EQ(text_of(entries.value()[3].bytes), big);
  EXPECT_EQ(top_level_files(entries.value()), (std::vector<std::string>{"setup.exe", "data.bin"}));
}

TEST(ZipArchive, RefusesDamagedArchives) {
  const Bytes good = make_zip({{"setup.exe", std::string(4096, 'x') + "MZ"}});
  Bytes truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  Bytes no_directory(good.begin(), good.end() - 22);  // the end-of-central-directory record is gone
  Bytes corrupted = good;
  corrupted[40] ^= 0xFF;  // inside the compressed data: the checksum fails
  const Bytes not_zip = {0x50, 0x4B, 0x03, 0x04, 'j', 'u', 'n', 'k'};
  for (const Bytes& bytes : {truncated, no_directory, corrupted, not_zip}) {
    auto entries = read_zip_archive(bytes);
    ASSERT_FALSE(entries);
    EXPECT_TRUE(entries.error().starts_with("the update archive cannot be read: ")) << entries.error();
  }
}

TEST(ZipArchive, RefusesArchivesPastTheLimits) {
  const ArchiveLimits limits{3, 1000, 1500};
  struct Case {
    Files files;
    std::string error;
  } cases[] = {
      {{{"setup.exe", std::string(1001, 'a')}}, "the update archive's entry setup.exe is larger than 1000 bytes"},
      {{{"a.exe", std::string(800, 'a')}, {"b.exe", std::string(800, 'b')}},
       "the update archive unpacks to more than 1500 bytes"},
      {{{"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}}, "the update archive holds more than 3 entries"},
  };
  for (const Case& c : cases) {
    auto entries = read_zip_archive(make_zip(c.files), limits);
    ASSERT_FALSE(entries) << c.error;
    EXPECT_EQ(entries.error(), c.error);
  }
  EXPECT_TRUE(read_zip_archive(make_zip({{"a.exe", std::string(1000, 'a')}, {"b", std::string(500, 'b')}}), limits));
}

TEST(ZipArchive, RefusesEntriesThatWouldLeaveTheirFolder) {
  for (const std::string name : {"../setup.exe", "/setup.exe", "a/../../setup.exe", "C:setup.exe",
                                 "sub\\..\\..\\setup.exe", "a//setup.exe", "./setup.exe"}) {
    auto entries = read_zip_archive(make_zip({{"ok.txt", "ok"}, {name, "MZ"}}));
    ASSERT_FALSE(entries) << name;
    EXPECT_EQ(entries.error(), "the update archive holds an entry outside its folder: " + name);
  }
}

TEST(ZipArchive, SurvivesDamagedBytesOfAnyKind) {
  const Bytes good = make_zip({{"docs/", ""}, {"docs/a.txt", "alpha"}, {"setup.exe", std::string(3000, 'z')}});
  std::mt19937 random(17);
  for (int round = 0; round < 400; ++round) {
    Bytes bytes = good;
    const int flips = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
    if (round % 5 == 0) bytes.resize(random() % bytes.size());
    auto entries = read_zip_archive(bytes, ArchiveLimits{10, 5000, 8000});
    if (!entries) continue;
    std::size_t total = 0;
    for (const ArchiveEntry& e : entries.value()) total += e.bytes.size();
    EXPECT_LE(total, 8000u);
  }
}

UpdateRecord record_for(const std::string& version) {
  UpdateRecord record;
  record.version = version;
  record.install.package_name = "QELStudio";
  record.install.start_args = {"C:\\QEL\\qel-studio.exe"};
  return record;
}

TEST(ZipArchive, HandOverExtractsThePackageAndStartsItsFirstTopLevelInstaller) {
  qel::testing::TempDir temp;
  const Bytes package = make_zip({{"readme.txt", "notes"}, {"sub/", ""}, {"sub/inner.exe", "MZ inner"},
                                  {"Setup.EXE", "MZ upper"}, {"QELStudio.msi", "msi bytes"}, {"b.exe", "MZ b"}});
  auto launch = prepare_installer(record_for("0.6.0"), package, temp.path(), std::string("C:\\Windows"));
  ASSERT_TRUE(launch) << launch.error();
  EXPECT_EQ(launch.value().program, "C:\\Windows\\System32\\msiexec.exe");
  const std::filesystem::path msi = launch.value().parameters[1];
  EXPECT_EQ(msi.filename(), "QELStudio.msi");
  EXPECT_EQ(msi.parent_path().parent_path(), temp.path());
  EXPECT_EQ(qel::testing::read_text(msi), "msi bytes");
  EXPECT_EQ(qel::testing::read_text(msi.parent_path() / "sub" / "inner.exe"), "MZ inner");
  EXPECT_EQ(qel::testing::read_text(msi.parent_path() / "readme.txt"), "notes");

  auto exe = prepare_installer(record_for("0.6.1"), make_zip({{"app-setup.exe", "MZ"}}), temp.path(), std::nullopt);
  ASSERT_TRUE(exe) << exe.error();
  EXPECT_EQ(std::filesystem::path(exe.value().program).filename(), "app-setup.exe");
  EXPECT_EQ(exe.value().parameters.front(), "/P");
}

TEST(ZipArchive, HandOverRefusesAnArchiveWithoutATopLevelInstaller) {
  qel::testing::TempDir temp;
  struct Case {
    Bytes package;
    std::string error;
  } cases[] = {
      {make_zip({{"Setup.EXE", "MZ"}, {"sub/setup.exe", "MZ"}}), "binary for the current target not found in the archive"},
      {make_zip({{"../setup.exe", "MZ"}}), "the update archive holds an entry outside its folder: ../setup.exe"},
      {{0x50, 0x4B, 0x03, 0x04, 0, 0}, "the update archive cannot be read: Not a zip archive"},
  };
  for (const Case& c : cases) {
    auto launch = prepare_installer(record_for("0.6.0"), c.package, temp.path(), std::nullopt);
    ASSERT_FALSE(launch) << c.error;
    EXPECT_EQ(launch.error(), c.error);
  }
  EXPECT_FALSE(std::filesystem::exists(temp.path() / ".." / "setup.exe"));
}

}  // namespace
