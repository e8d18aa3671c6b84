/*
 * Binds the updater's three install steps to the system it is built for. On Windows the package
 * goes to an installer and the process ends, so install returns only on failure. Elsewhere the
 * executable is replaced in place and install returns the outcome, leaving the process running.
 */
#include <cstdio>
#include <cstdlib>

#include "platform/facilities/updater/linux_install.hpp"
#include "platform/facilities/updater/updater.hpp"
#include "platform/facilities/updater/windows_handover.hpp"
#include "platform/facilities/updater/windows_install.hpp"

namespace qel::updater {

#ifdef _WIN32
Status check_installable(std::span<const std::uint8_t> package) {
  // Only whether the package kind is recognised matters here; the kind itself is dropped.
  if (auto kind = recognise_package(package); !kind) return Error{kind.error()};
  return ok_status();
}

// The installer is written into the temporary folder, and checks its own target.
Status check_install_target(const UpdateRecord&, std::size_t) { return ok_status(); }

Status install(const UpdateRecord& record, std::span<const std::uint8_t> package) {
  std::error_code ec;
  const auto temp_dir = std::filesystem::temp_directory_path(ec);
  if (ec) return Error{"failed to find the temporary folder: " + ec.message()};
  const char* system_root = std::getenv("SYSTEMROOT");
  auto launch = prepare_installer(record, package, temp_dir,
                                  system_root ? std::optional<std::string>(system_root) : std::nullopt);
  if (!launch) return Error{launch.error()};
  // Runs after the installer is prepared but before it starts, so a failed start is reported with
  // this hook already run.
  if (record.install.before_exit) record.install.before_exit();
  if (auto started = start_installer(launch.value()); !started) return started;
  // _Exit skips exit handlers and static destructors, so buffered output is flushed by hand first.
  std::fflush(nullptr);
  std::_Exit(0);
}
#else
Status check_installable(std::span<const std::uint8_t> package) { return check_executable(package); }

Status check_install_target(const UpdateRecord& record, std::size_t package_bytes) {
  return check_room_beside(record.install.executable, package_bytes);
}

Status install(const UpdateRecord& record, std::span<const std::uint8_t> package) {
  return replace_executable(record.install.executable, package);
}
#endif

}  // namespace qel::updater
