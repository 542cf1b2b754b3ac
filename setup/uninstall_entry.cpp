#include "uninstall_entry.h"

#include "nestwork_version.h"
#include "product.h"

namespace nestwork {

List<UninstallValue> UninstallEntryValues(const SetupPaths& paths) {
  return {
      {L"DisplayName", false, kProductName},
      {L"DisplayVersion", false, L"" NESTWORK_VERSION_TEXT},
      {L"Publisher", false, kCompanyName},
      {L"InstallLocation", false, paths.installFolder},
      {L"DisplayIcon", false, paths.launcherPath},
      {L"UninstallString", false, Quoted(paths.uninstallerPath)},
      {L"NoModify", true, {}},
      {L"NoRepair", true, {}},
  };
}

}  // namespace nestwork
