#include "cleanup_command.h"

namespace nestwork {

namespace {

bool HoldsPercent(const Text& path) {
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == L'%') return true;
  }
  return false;
}

// Appends `verb "path"` to the command, after " & " unless it is the first.
void AppendStep(Text& steps, const wchar_t* verb, const Text& path) {
  if (HoldsPercent(path)) return;
  if (!steps.empty()) steps += L" & ";
  steps += verb;
  steps += L" \"";
  steps += path;
  steps += L'"';
}

}  // namespace

Text CleanupCommand(const Text& commandProcessor, const List<Text>& files, const List<Text>& folders) {
  Text steps;
  for (const Text& file : files) AppendStep(steps, L"del /f /q", file);
  for (const Text& folder : folders) AppendStep(steps, L"rmdir", folder);
  if (steps.empty()) return Text();
  Text command = L"\"";
  command += commandProcessor;
  command += L"\" /d /v:off /c ";
  command += steps;
  return command;
}

}  // namespace nestwork
