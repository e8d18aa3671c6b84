#pragma once
// What differs between the shipped program and its test build. Each executable links
// exactly one definition of build_settings().

namespace qel {

struct BuildSettings {
  bool allow_automation = false;  // WebDriver may drive the web views
  bool mount_probe = false;       // QEL_REPORT_PAGE_MOUNT=1 reports page mounts on stdout
};

const BuildSettings& build_settings();

}  // namespace qel
