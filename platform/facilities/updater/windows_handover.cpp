/*
 * Prepares what a Windows installer needs to start: it recognises the package by its bytes, names
 * and creates a temporary folder, picks the installer out of a list of names and builds the
 * command line. The functions share no state, and none of them starts a process. Arguments pass
 * through up to two layers of quoting, one for msiexec property values and one for ordinary
 * command line items, and join_quoted keeps the two from being applied to the same item.
 */
#include "platform/facilities/updater/windows_handover.hpp"

#include <random>
#include <system_error>

namespace qel::updater {
namespace {

bool starts_with(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> prefix) {
  if (bytes.size() < prefix.size()) return false;
  size_t i = 0;
  for (std::uint8_t b : prefix)
    if (bytes[i++] != b) return false;
  return true;
}

std::string path_text(const std::filesystem::path& path) { return path.string(); }

}  // namespace

// Only the leading bytes decide. Input shorter than a prefix cannot match it, so an empty package
// ends in the error.
Result<PackageKind> recognise_package(std::span<const std::uint8_t> bytes) {
  if (starts_with(bytes, {0x50, 0x4B, 0x03, 0x04}) || starts_with(bytes, {0x50, 0x4B, 0x05, 0x06}) ||
      starts_with(bytes, {0x50, 0x4B, 0x07, 0x08}) ||
      starts_with(bytes, {0x50, 0x4B, 0x30, 0x30, 0x50, 0x4B, 0x03, 0x04}))
    return PackageKind::zip;
  if (starts_with(bytes, {0x4D, 0x5A})) return PackageKind::exe;
  if (starts_with(bytes, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1})) return PackageKind::msi;
  return Error{"invalid updater binary format"};
}

std::string updater_folder_name(std::string_view package_name, std::string_view version, std::string_view suffix) {
  return std::string(package_name) + "-" + std::string(version) + "-updater-" + std::string(suffix);
}

std::string random_folder_suffix() {
  static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  // Both bounds are inclusive, hence the size less one: 62 characters give indexes 0 to 61.
  std::uniform_int_distribution<size_t> pick(0, kAlphabet.size() - 1);
  std::string suffix;
  for (int i = 0; i < 6; ++i) suffix += kAlphabet[pick(device)];
  return suffix;
}

Result<std::filesystem::path> create_updater_folder(const std::filesystem::path& temp_dir,
                                                    std::string_view package_name, std::string_view version,
                                                    const std::function<std::string()>& draw_suffix) {
  for (;;) {
    const auto folder = temp_dir / updater_folder_name(package_name, version, draw_suffix());
    std::error_code ec;
    // For a folder that exists already this returns false without an error, and the loop draws
    // another suffix. The caller thus gets a folder created here, but draw_suffix must vary its
    // results for the loop to end.
    if (std::filesystem::create_directory(folder, ec)) return folder;
    if (ec) return Error{"failed to create the folder " + path_text(folder) + ": " + ec.message()};
  }
}

std::string installer_file_name(std::string_view package_name, std::string_view version, PackageKind kind) {
  return std::string(package_name) + "-" + std::string(version) + "-installer" +
         (kind == PackageKind::msi ? ".msi" : ".exe");
}

// The first match in list order wins, whichever kind it is, and the name comes back with any
// folders it contains.
std::optional<std::pair<std::string, PackageKind>> find_installer_entry(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const auto ext = std::filesystem::path(name).extension().string();
    if (ext == ".exe") return std::pair{name, PackageKind::exe};
    if (ext == ".msi") return std::pair{name, PackageKind::msi};
  }
  return std::nullopt;
}

// Escapes one argument for use inside a quoted msiexec property, where two quotes stand for one.
// An argument a b becomes ""a b"", an empty one becomes four quotes so that it is not lost, and
// each quote inside an argument also becomes four.
std::string escape_msi_argument(std::string_view argument) {
  if (argument.empty()) return "\"\"\"\"";
  if (argument.find_first_of(" \"") == std::string_view::npos) return std::string(argument);
  std::string escaped;
  for (char c : argument) escaped += c == '"' ? std::string("\"\"\"\"") : std::string(1, c);
  // For an option with a value only the value is wrapped: --dir=a b becomes --dir=""a b"".
  const size_t eq = escaped.find('=');
  if (escaped.starts_with('-') && eq != std::string::npos)
    return escaped.substr(0, eq + 1) + "\"\"" + escaped.substr(eq + 1) + "\"\"";
  return "\"\"" + escaped + "\"\"";
}

// Follows the usual Windows parsing rules, where backslashes are special only in front of a quote.
// They are therefore counted first and written once the next character is known.
std::string quote_command_line_item(std::string_view item) {
  if (!item.empty() && item.find_first_of(" \t\n\v\"") == std::string_view::npos) return std::string(item);
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : item) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // One backslash before a quote becomes three: two stand for the backslash itself and the third
    // escapes the quote.
    if (c == '"') quoted.append(backslashes * 2 + 1, '\\');
    else quoted.append(backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

namespace {

// Items from index verbatim_from on are added as they are; passing the number of items quotes them
// all where needed.
std::string join_quoted(const std::vector<std::string>& items, size_t verbatim_from) {
  std::string line;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) line += ' ';
    line += i >= verbatim_from ? items[i] : quote_command_line_item(items[i]);
  }
  return line;
}

}  // namespace

InstallerLaunch executable_installer_launch(const std::filesystem::path& installer,
                                            const std::vector<std::string>& start_args,
                                            const std::vector<std::string>& extra_args) {
  std::vector<std::string> params = {"/P", "/R", "/UPDATE", "/ARGS"};
  params.insert(params.end(), start_args.begin(), start_args.end());
  params.insert(params.end(), extra_args.begin(), extra_args.end());
  std::string line = join_quoted(params, params.size());
  return InstallerLaunch{path_text(installer), std::move(params), std::move(line)};
}

InstallerLaunch msi_installer_launch(const std::filesystem::path& package, const std::vector<std::string>& start_args,
                                     const std::vector<std::string>& extra_args,
                                     const std::optional<std::string>& system_root) {
  // With C:\Windows as system_root this gives C:\Windows\System32\msiexec.exe; without one,
  // finding the bare name is left to the launch.
  std::string program = system_root ? *system_root + "\\System32\\msiexec.exe" : std::string("msiexec.exe");
  std::vector<std::string> params = {"/i", path_text(package), "/passive", "/promptrestart"};
  params.insert(params.end(), extra_args.begin(), extra_args.end());
  params.push_back("AUTOLAUNCHAPP=True");
  std::string launch_args;
  // The arguments app and a b give app ""a b"". Even an empty argument escapes to some text, so
  // launch_args is empty only before the first one and no separator is missed.
  for (const std::string& arg : start_args) launch_args += (launch_args.empty() ? "" : " ") + escape_msi_argument(arg);
  // This must stay the last item, as it is the one exempted from quoting below.
  params.push_back("LAUNCHAPPARGS=\"" + launch_args + "\"");
  // The last item is already in msiexec's own property quoting.
  std::string line = join_quoted(params, params.size() - 1);
  return InstallerLaunch{std::move(program), std::move(params), std::move(line)};
}

}  // namespace qel::updater
