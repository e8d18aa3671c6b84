/*
 * Turns the bytes of an update package into an installer on disk plus a description of how to
 * start it, and starts it through the Windows shell. The package kind is recognised before the
 * folder is made, so unrecognised bytes leave nothing on disk. An archive is then unpacked into
 * that folder, while a bare installer is written there as one file. The starting step is compiled
 * for Windows alone and takes the description that the preparation returned.
 */
#include "platform/facilities/updater/windows_install.hpp"

#include "platform/facilities/updater/zip_archive.hpp"

#include <fstream>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace qel::updater {
namespace {

Status write_installer(const std::filesystem::path& file, std::span<const std::uint8_t> package) {
  {
    // The inner block closes the stream before the removal below, because Windows refuses to
    // delete a file that is still open here.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(package.data()), static_cast<std::streamsize>(package.size()));
    // Flushing before reporting success brings out write errors, such as a full disk, that
    // buffering would hide until the stream closes.
    if (out && out.flush()) return ok_status();
  }
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  return Error{"failed to write the installer " + file.string()};
}

using PlacedInstaller = std::pair<std::filesystem::path, PackageKind>;

// An archive is extracted whole; its first top-level installer is the one to start.
Result<PlacedInstaller> extract_installer(std::span<const std::uint8_t> package, const std::filesystem::path& folder) {
  auto entries = read_zip_archive(package);
  if (!entries) return Error{entries.error()};
  if (auto extracted = extract_entries(entries.value(), folder); !extracted) return Error{extracted.error()};
  // Names without a '/' are the candidates, so an installer in a subfolder of the archive is not
  // picked.
  auto found = find_installer_entry(top_level_files(entries.value()));
  if (!found) return Error{"binary for the current target not found in the archive"};
  return PlacedInstaller{folder / found->first, found->second};
}

Result<PlacedInstaller> place_installer(PackageKind kind, const UpdateRecord& record,
                                        std::span<const std::uint8_t> package, const std::filesystem::path& folder) {
  if (kind == PackageKind::zip) return extract_installer(package, folder);
  const auto installer = folder / installer_file_name(record.install.package_name, record.version, kind);
  if (auto written = write_installer(installer, package); !written) return Error{written.error()};
  return PlacedInstaller{installer, kind};
}

}  // namespace

Result<InstallerLaunch> prepare_installer(const UpdateRecord& record, std::span<const std::uint8_t> package,
                                          const std::filesystem::path& temp_dir,
                                          const std::optional<std::string>& system_root) {
  auto kind = recognise_package(package);
  if (!kind) return Error{kind.error()};
  auto folder = create_updater_folder(temp_dir, record.install.package_name, record.version, &random_folder_suffix);
  if (!folder) return Error{folder.error()};
  auto installer = place_installer(kind.value(), record, package, folder.value());
  if (!installer) return Error{installer.error()};

  const auto& args = record.install.start_args;
  // The first recorded argument is the program path and is dropped: {"app.exe", "--quiet"} becomes
  // {"--quiet"}. An empty list stays empty, since begin() + 1 would be invalid there.
  const std::vector<std::string> start_args(args.empty() ? args.end() : args.begin() + 1, args.end());
  const std::vector<std::string> extra_args;
  // The placed installer's kind decides, not the package's: a zip that holds an msi must be
  // started as an msi.
  if (installer.value().second == PackageKind::exe)
    return executable_installer_launch(installer.value().first, start_args, extra_args);
  return msi_installer_launch(installer.value().first, start_args, extra_args, system_root);
}

#ifdef _WIN32
namespace {

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  // The first call only measures. Given an explicit length, it counts no terminator, so n is
  // exactly the length of the result. A length of zero makes this function fail, hence the early
  // return above.
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

}  // namespace

Status start_installer(const InstallerLaunch& launch) {
  const std::wstring program = wide(launch.program), params = wide(launch.command_line);
  auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", program.c_str(), params.c_str(), nullptr, SW_SHOW));
  // ShellExecuteW reports success with a value above 32; smaller values are error codes.
  if (result <= 32) return Error{"the installer could not be started (error " + std::to_string(result) + ")"};
  return ok_status();
}
#endif

}  // namespace qel::updater
