#include "platform/core/dialog_start.hpp"

#include <string_view>

namespace qel {
namespace {

// The path's last part, trailing slashes aside: "b" of "/a/b/", "/" of "/".
std::string last_part(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path == "/") return "/";
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The folder of an absolute path: all before its last slash, "/" for a file at the root.
std::string folder_of(std::string_view path) {
  auto slash = path.rfind('/');
  while (slash > 0 && path[slash - 1] == '/') --slash;
  return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

std::string starting_folder(const UserFolders& folders, const FolderTest& is_folder) {
  const std::string documents = folders.documents.string();
  return !documents.empty() && is_folder(documents) ? documents : folders.home.string();
}

}  // namespace

DialogStart dialog_start(const DialogRequest& request, const UserFolders& folders, const FolderTest& is_folder) {
  const std::string& path = request.default_path;
  const bool save = request.kind == DialogRequest::Kind::save;
  const bool absolute = path.starts_with('/');
  if (path.empty()) return save ? DialogStart{.folder = starting_folder(folders, is_folder)} : DialogStart{};
  if (absolute && is_folder(path)) return {.folder = path};
  DialogStart start{.folder = absolute ? folder_of(path) : starting_folder(folders, is_folder)};
  if (save) start.name = last_part(path);
  else if (absolute) start.file = path;
  return start;
}

}  // namespace qel
