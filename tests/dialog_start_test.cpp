/*
 * Checks how a dialog's default path becomes the folder it opens in, the name it proposes and the
 * file it selects. A fixed set of folders stands for the disk, so the results do not depend on the
 * machine. The three results are joined into one text, and each case is a single comparison.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/core/dialog_start.hpp"

using namespace qel;

namespace {

using K = DialogRequest::Kind;

DialogStart start_of(K kind, std::string default_path, std::filesystem::path documents = "/home/u/Documents") {
  const std::set<std::string> folders{"/", "/home/u", "/home/u/Documents", "/srv/shared"};
  const UserFolders user{.home = "/home/u", .documents = std::move(documents)};
  DialogRequest request{.kind = kind, .default_path = std::move(default_path)};
  return dialog_start(request, user, [&](const std::string& path) { return folders.count(path) > 0; });
}

std::string describe(const DialogStart& start) { return start.folder + "|" + start.name + "|" + start.file; }

}  // namespace

TEST(DialogStart, TheDefaultPathGivesTheFolderTheNameProposedAndTheFileSelected) {
  struct Case {
    K kind;
    std::string default_path;
    std::string start;  // folder|name|file
  };
  // Save and open split the same path differently. For /srv/shared/plan.qel a save starts in
  // /srv/shared and proposes plan.qel, while an open selects the full path and proposes no name.
  const Case cases[] = {
      {K::save, "", "/home/u/Documents||"},
      {K::open, "", "||"},
      {K::save, "/srv/shared", "/srv/shared||"},
      {K::open, "/srv/shared", "/srv/shared||"},
      {K::save, "/srv/shared/plan.qel", "/srv/shared|plan.qel|"},
      {K::open, "/srv/shared/plan.qel", "/srv/shared||/srv/shared/plan.qel"},
      {K::save, "/plan.qel", "/|plan.qel|"},
      {K::save, "/srv//shared//plan.qel", "/srv//shared|plan.qel|"},
      {K::save, "/srv/missing/", "/srv/missing|missing|"},
      {K::save, "plan.qel", "/home/u/Documents|plan.qel|"},
      {K::save, "drafts/plan.qel", "/home/u/Documents|plan.qel|"},
      {K::open, "plan.qel", "/home/u/Documents||"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(describe(start_of(c.kind, c.default_path)), c.start) << c.default_path;
}

TEST(DialogStart, WithoutADocumentsFolderTheStartingFolderIsTheHome) {
  // The empty path and /home/u/Dokumente, which is not in the folder set, both count as no
  // documents folder.
  for (const char* documents : {"", "/home/u/Dokumente"}) {
    EXPECT_EQ(describe(start_of(K::save, "", documents)), "/home/u||") << documents;
    EXPECT_EQ(describe(start_of(K::save, "plan.qel", documents)), "/home/u|plan.qel|") << documents;
  }
}
