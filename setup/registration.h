// The shortcuts and the uninstall entry: where they go (one table for install and uninstall), and their
// writing, which an install can take back when a later step fails.
#pragma once

#include <windows.h>

#include "setup_paths.h"
#include "text.h"
#include "texts.h"

namespace nestwork {

// The Start-menu programs folder, or the one below roaming app data; empty when Windows reports neither.
Text StartMenuProgramsFolder();
Text DesktopFolder();

struct ShortcutPlace {
  Text (*folder)();        // empty when Windows reports no such folder: no shortcut goes there
  const wchar_t* failure;  // the install's text when the shortcut there cannot be written
};

// Every shortcut of an install, in writing order; uninstall removes the same.
inline constexpr ShortcutPlace kShortcutPlaces[] = {
    {StartMenuProgramsFolder, kCouldNotCreateStartMenuShortcut},
    {DesktopFolder, kCouldNotCreateDesktopShortcut},
};

// Writes the shortcuts and the uninstall entry, keeping what each replaced. Unless Keep() is called,
// destroying the object puts every earlier shortcut and value back and removes what it added.
class Registration {
 public:
  explicit Registration(const SetupPaths& paths) : paths_(paths) {}
  ~Registration();
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

  // COM must be initialised. On failure `failure` is the text of the shortcut that could not be written.
  bool WriteShortcuts(Text& failure);
  bool WriteUninstallEntry();
  void Keep() { kept_ = true; }

 private:
  struct EarlierFile {
    Text path;
    bool existed;
    ByteText bytes;
  };
  struct EarlierValue {
    const wchar_t* name;
    bool existed;
    DWORD type;
    ByteText data;
  };

  bool WriteShortcut(const Text& linkPath);
  bool WriteValue(HKEY key, const wchar_t* name, const wchar_t* text);
  void RollBack();

  const SetupPaths& paths_;
  List<EarlierFile> shortcuts_;
  List<EarlierValue> values_;
  bool createdKey_ = false;
  bool kept_ = false;
};

// Removes the shortcuts of every place.
void DeleteShortcuts();

}  // namespace nestwork
