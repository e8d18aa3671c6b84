/*
 * Checks the steps that turn downloaded update bytes into an installer launch on Windows. The
 * package kind is recognised from the bytes, a fresh folder and file name are made, and the start
 * arguments are packed into parameters and one command line, in a different way for each kind of
 * installer. The last test runs the whole path through prepare_installer, while the others take
 * its parts one at a time. No installer is started: the results are compared as plain data.
 */
#include <gtest/gtest.h>

#include <regex>

#include "platform/facilities/updater/windows_handover.hpp"
#include "platform/facilities/updater/windows_install.hpp"
#include "tests/update_fixtures.hpp"

namespace {

using namespace qel::updater;
using Bytes = std::vector<std::uint8_t>;

TEST(WindowsHandover, RecognisesPackagesByTheirFirstBytes) {
  // Truncated signatures stand beside whole ones, because a short input must be refused, not read
  // past its end. The bytes 50 4B 30 30 count as a zip only when a full zip header follows them,
  // so the same input without its last byte is refused.
  struct Case {
    Bytes bytes;
    std::optional<PackageKind> kind;
  } cases[] = {
      {{}, std::nullopt},
      {{0x4D}, std::nullopt},
      {{0x4D, 0x00}, std::nullopt},
      {{0x4D, 0x5A}, PackageKind::exe},
      {{0x50, 0x4B, 0x03, 0x04}, PackageKind::zip},
      {{0x50, 0x4B, 0x05, 0x06}, PackageKind::zip},
      {{0x50, 0x4B, 0x07, 0x08, 0x00}, PackageKind::zip},
      {{0x50, 0x4B, 0x03}, std::nullopt},
      {{0x50, 0x4B, 0x30, 0x30, 0x50, 0x4B, 0x03, 0x04}, PackageKind::zip},
      {{0x50, 0x4B, 0x30, 0x30, 0x50, 0x4B, 0x03}, std::nullopt},
      {{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}, PackageKind::msi},
      {{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A}, std::nullopt},
      {{0x7F, 'E', 'L', 'F'}, std::nullopt},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto kind = recognise_package(cases[i].bytes);
    if (cases[i].kind) {
      ASSERT_TRUE(kind) << "case " << i;
      EXPECT_EQ(kind.value(), *cases[i].kind) << "case " << i;
    } else {
      ASSERT_FALSE(kind) << "case " << i;
      EXPECT_EQ(kind.error(), "invalid updater binary format") << "case " << i;
    }
  }
}

TEST(WindowsHandover, NamesTheFolderAndInstallerAfterPackageAndVersion) {
  // The dots are escaped so that they match only the dots of the version.
  const std::regex form("^QELStudio-0\\.6\\.0-updater-[A-Za-z0-9]{6}$");
  // The suffix is random, so one draw would prove little; twenty are tried.
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(std::regex_match(updater_folder_name("QELStudio", "0.6.0", random_folder_suffix()), form));
  EXPECT_EQ(installer_file_name("QELStudio", "0.6.0", PackageKind::exe), "QELStudio-0.6.0-installer.exe");
  EXPECT_EQ(installer_file_name("QELStudio", "0.6.0", PackageKind::msi), "QELStudio-0.6.0-installer.msi");
}

TEST(WindowsHandover, DrawsAnotherFolderNameWhileTheNameIsTaken) {
  qel::testing::TempDir temp;
  std::filesystem::create_directory(temp.path() / "QELStudio-0.6.0-updater-aaaaaa");
  std::filesystem::create_directory(temp.path() / "QELStudio-0.6.0-updater-bbbbbb");
  // The first two suffixes belong to folders that already exist, so the third must win. A fourth
  // draw would make at() throw.
  std::vector<std::string> draws = {"aaaaaa", "bbbbbb", "cccccc"};
  size_t drawn = 0;
  auto folder = create_updater_folder(temp.path(), "QELStudio", "0.6.0", [&] { return draws.at(drawn++); });
  ASSERT_TRUE(folder) << folder.error();
  EXPECT_EQ(folder.value(), temp.path() / "QELStudio-0.6.0-updater-cccccc");
  EXPECT_EQ(drawn, 3u);
  EXPECT_TRUE(std::filesystem::is_directory(folder.value()));

  // This generator repeats itself forever, so the call can return only if a missing parent is
  // treated as an error and not as a name already taken.
  auto failed = create_updater_folder(temp.path() / "missing", "QELStudio", "0.6.0", [] { return "dddddd"; });
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().find("failed to create the folder"), std::string::npos);
}

TEST(WindowsHandover, TakesTheFirstTopLevelInstallerWithAnExactExtension) {
  using Names = std::vector<std::string>;
  // The extension is compared with its case, so "Setup.EXE" is no match.
  EXPECT_FALSE(find_installer_entry(Names{"Setup.EXE"}));
  EXPECT_FALSE(find_installer_entry(Names{"sub", "readme.txt"}));
  EXPECT_FALSE(find_installer_entry(Names{}));
  // "Setup.MSI" is passed over for its case, and "b.msi" wins over "a.exe" because it comes first
  // in the list; neither the alphabet nor the kind decides.
  auto found = find_installer_entry(Names{"readme.txt", "Setup.MSI", "b.msi", "a.exe"});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->first, "b.msi");
  EXPECT_EQ(found->second, PackageKind::msi);
  EXPECT_EQ(find_installer_entry(Names{"setup.exe"})->second, PackageKind::exe);
}

TEST(WindowsHandover, ExecutableInstallerGetsTheSwitchesAndTheStartArguments) {
  auto bare = executable_installer_launch("C:\\T\\QELStudio-0.6.0-installer.exe", {}, {});
  EXPECT_EQ(bare.program, "C:\\T\\QELStudio-0.6.0-installer.exe");
  // /ARGS stays last even with no start arguments, since whatever follows it belongs to the
  // application.
  EXPECT_EQ(bare.parameters, (std::vector<std::string>{"/P", "/R", "/UPDATE", "/ARGS"}));
  EXPECT_EQ(bare.command_line, "/P /R /UPDATE /ARGS");

  auto with_args = executable_installer_launch("i.exe", {"C:\\My Docs\\a.qel", "--flag"}, {});
  EXPECT_EQ(with_args.parameters,
            (std::vector<std::string>{"/P", "/R", "/UPDATE", "/ARGS", "C:\\My Docs\\a.qel", "--flag"}));
  // Quoting appears only in the command line; the parameter list above keeps the same path bare.
  EXPECT_EQ(with_args.command_line, "/P /R /UPDATE /ARGS \"C:\\My Docs\\a.qel\" --flag");
}

TEST(WindowsHandover, EscapesStartArgumentsForLaunchAppArgs) {
  // An argument that is empty or has a space or a quote is wrapped in doubled quotes, and each
  // quote inside it becomes four. In an option with an equals sign, the part up to the first one
  // stays outside: -a=b=c d gives -a=""b=c d"". Without an equals sign, the whole text is wrapped.
  struct Case {
    const char* argument;
    const char* escaped;
  } cases[] = {
      {"plain", "plain"},
      {"C:\\docs\\a.qel", "C:\\docs\\a.qel"},
      {"", "\"\"\"\""},
      {"--file=C:\\My Docs\\a.qel", "--file=\"\"C:\\My Docs\\a.qel\"\""},
      {"C:\\My Docs\\a.qel", "\"\"C:\\My Docs\\a.qel\"\""},
      {"say \"hi\"", "\"\"say \"\"\"\"hi\"\"\"\"\"\""},
      {"-x=\"q\"", "-x=\"\"\"\"\"\"q\"\"\"\"\"\""},
      {"--no-equals word", "\"\"--no-equals word\"\""},
      {"-a=b=c d", "-a=\"\"b=c d\"\""},
  };
  for (const Case& c : cases) EXPECT_EQ(escape_msi_argument(c.argument), c.escaped) << c.argument;
}

TEST(WindowsHandover, MsiexecGetsThePackageAndLaunchProperties) {
  // Without a Windows folder the program is the bare msiexec.exe; with one, as below, it is the
  // full path under System32.
  auto bare = msi_installer_launch("C:\\T\\p.msi", {}, {}, std::nullopt);
  EXPECT_EQ(bare.program, "msiexec.exe");
  EXPECT_EQ(bare.parameters, (std::vector<std::string>{"/i", "C:\\T\\p.msi", "/passive", "/promptrestart",
                                                       "AUTOLAUNCHAPP=True", "LAUNCHAPPARGS=\"\""}));

  auto full = msi_installer_launch("C:\\Temp Dir\\p.msi", {"--file=C:\\My Docs\\a.qel", "plain", ""}, {},
                                   std::string("C:\\Windows"));
  EXPECT_EQ(full.program, "C:\\Windows\\System32\\msiexec.exe");
  // The five quotes at the end are four for the empty third argument and one that closes the
  // property value.
  const std::string launch_args = "LAUNCHAPPARGS=\"--file=\"\"C:\\My Docs\\a.qel\"\" plain \"\"\"\"\"";
  EXPECT_EQ(full.parameters.back(), launch_args);
  // The package path is quoted; the property item keeps msiexec's own quoting.
  EXPECT_EQ(full.command_line,
            "/i \"C:\\Temp Dir\\p.msi\" /passive /promptrestart AUTOLAUNCHAPP=True " + launch_args);
}

TEST(WindowsHandover, QuotesCommandLineItemsThatWouldSplit) {
  // Backslashes are doubled only before a quote, so a path ending in one does not escape its
  // closing quote. An item without spaces or quotes stays as it is, even with a backslash at the
  // end. For a\"b, the backslash is doubled and the quote gets its own, which makes three.
  struct Case {
    const char* item;
    const char* quoted;
  } cases[] = {
      {"plain", "plain"},
      {"C:\\dir\\", "C:\\dir\\"},
      {"", "\"\""},
      {"a b", "\"a b\""},
      {"C:\\My Dir\\", "\"C:\\My Dir\\\\\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},
  };
  for (const Case& c : cases) EXPECT_EQ(quote_command_line_item(c.item), c.quoted) << c.item;
}

TEST(WindowsHandover, WritesTheInstallerIntoANewTemporaryFolder) {
  qel::testing::TempDir temp;
  UpdateRecord record;
  record.version = "0.6.0";
  record.install.package_name = "QELStudio";
  record.install.start_args = {"C:\\QEL\\qel-studio.exe", "a.qel"};

  const Bytes exe = {0x4D, 0x5A, 1, 2, 3};
  auto launch = prepare_installer(record, exe, temp.path(), std::nullopt);
  ASSERT_TRUE(launch) << launch.error();
  // For an executable package, the program to run is the written file itself, so its path also
  // reveals the new folder.
  const std::filesystem::path installer = launch.value().program;
  EXPECT_EQ(installer.filename(), "QELStudio-0.6.0-installer.exe");
  EXPECT_TRUE(std::regex_match(installer.parent_path().filename().string(),
                               std::regex("^QELStudio-0\\.6\\.0-updater-[A-Za-z0-9]{6}$")));
  EXPECT_EQ(installer.parent_path().parent_path(), temp.path());
  EXPECT_EQ(qel::testing::read_bytes(installer), exe);
  EXPECT_EQ(launch.value().parameters.back(), "a.qel");

  // The ninth byte lies behind the signature and must not disturb the recognition.
  const Bytes msi = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 9};
  auto msi_launch = prepare_installer(record, msi, temp.path(), std::string("C:\\Windows"));
  ASSERT_TRUE(msi_launch) << msi_launch.error();
  EXPECT_EQ(msi_launch.value().program, "C:\\Windows\\System32\\msiexec.exe");
  // Here msiexec is the program, so the written package is found in the second parameter, right
  // after /i.
  EXPECT_EQ(std::filesystem::path(msi_launch.value().parameters[1]).filename(), "QELStudio-0.6.0-installer.msi");

  auto junk = prepare_installer(record, Bytes{0x4D}, temp.path(), std::nullopt);
  ASSERT_FALSE(junk);
  // The recogniser's error text comes through unchanged.
  EXPECT_EQ(junk.error(), "invalid updater binary format");
}

}  // namespace
