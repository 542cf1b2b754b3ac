#include "uninstall_entry.h"

namespace nestwork {

std::vector<UninstallValue> UninstallEntryValues(const SetupPaths& paths) {
  return {
      {L"DisplayName", false, L"Nestwork"},
      {L"DisplayVersion", false, L"0.1.7"},
      {L"Publisher", false, L"Quenmoor"},
      {L"InstallLocation", false, paths.installFolder},
      {L"DisplayIcon", false, paths.launcherPath},
      {L"UninstallString", false, Quoted(paths.uninstallerPath)},
      {L"NoModify", true, {}},
      {L"NoRepair", true, {}},
  };
}

}  // namespace nestwork
