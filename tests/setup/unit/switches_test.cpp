#include "switches.h"

#include <gtest/gtest.h>

namespace nestwork {
namespace {

TEST(RequestFromCommandLine, ReadsTheSwitchAfterTheProgramPath) {
  const struct {
    const wchar_t* commandLine;
    SetupRequest request;
  } cases[] = {
      {L"\"C:\\Users\\Demo User\\Downloads\\Nestwork-Setup.exe\"", SetupRequest::kWindow},
      {L"C:\\dl\\Nestwork-Setup.exe", SetupRequest::kWindow},
      {L"C:\\dl\\Nestwork-Setup.exe   ", SetupRequest::kWindow},
      {L"", SetupRequest::kWindow},
      {L"\"C:\\a b\\Uninstall.exe\" /S", SetupRequest::kSilent},
      {L"C:\\dl\\Nestwork-Setup.exe\t/s", SetupRequest::kSilent},
      {L"Nestwork-Setup.exe /?", SetupRequest::kHelp},
      // A path with "/S" in it is the path, not the switch.
      {L"\"C:\\x /S\\Nestwork-Setup.exe\"", SetupRequest::kWindow},
      {L"Nestwork-Setup.exe /Silent", SetupRequest::kUnknown},
      {L"Nestwork-Setup.exe /", SetupRequest::kUnknown},
      {L"Nestwork-Setup.exe S", SetupRequest::kUnknown},
      {L"Nestwork-Setup.exe /S /S", SetupRequest::kUnknown},
      {L"Nestwork-Setup.exe /S /?", SetupRequest::kUnknown},
  };
  for (const auto& c : cases) EXPECT_EQ(RequestFromCommandLine(c.commandLine), c.request) << c.commandLine;
}

}  // namespace
}  // namespace nestwork
