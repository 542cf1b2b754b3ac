// The Win32 plumbing both programs share: exit codes, owners for Windows resources and for COM, the
// program's own path, known folders, file checks, the product's message box and UTF-8 conversion.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include "product.h"
#include "text.h"

namespace nestwork {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
// The setup program's: it would not run (another one is running, or a switch it does not know).
constexpr int kExitRefused = 2;

// Owns one Windows resource and releases it when it goes out of scope. Every owner has the same
// interface: get(), valid(), and receive() for calls that hand a new resource out through a pointer.
template <typename Traits>
class Owned {
 public:
  using Value = typename Traits::Value;

  Owned() = default;
  explicit Owned(Value value) : value_(value) {}
  ~Owned() { Reset(); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;

  Value get() const { return value_; }
  bool valid() const { return Traits::IsValid(value_); }
  // Releases what is held and gives the slot to a call that fills it.
  Value* receive() {
    Reset();
    return &value_;
  }
  // For COM interfaces.
  Value operator->() const { return value_; }

 private:
  void Reset() {
    if (valid()) Traits::Release(value_);
    value_ = Traits::Empty();
  }

  Value value_ = Traits::Empty();
};

// Kernel handles: some calls fail with a null handle, others with INVALID_HANDLE_VALUE.
struct HandleTraits {
  using Value = HANDLE;
  static Value Empty() { return nullptr; }
  static bool IsValid(Value v) { return v != nullptr && v != INVALID_HANDLE_VALUE; }
  static void Release(Value v) { CloseHandle(v); }
};

struct FindTraits {
  using Value = HANDLE;
  static Value Empty() { return INVALID_HANDLE_VALUE; }
  static bool IsValid(Value v) { return v != INVALID_HANDLE_VALUE; }
  static void Release(Value v) { FindClose(v); }
};

struct KeyTraits {
  using Value = HKEY;
  static Value Empty() { return nullptr; }
  static bool IsValid(Value v) { return v != nullptr; }
  static void Release(Value v) { RegCloseKey(v); }
};

// Text that the shell hands out (known folder paths).
struct CoTaskMemTraits {
  using Value = PWSTR;
  static Value Empty() { return nullptr; }
  static bool IsValid(Value v) { return v != nullptr; }
  static void Release(Value v) { CoTaskMemFree(v); }
};

template <typename T>
struct GdiTraits {
  using Value = T;
  static Value Empty() { return nullptr; }
  static bool IsValid(Value v) { return v != nullptr; }
  static void Release(Value v) { DeleteObject(v); }
};

struct ScreenDcTraits {
  using Value = HDC;
  static Value Empty() { return nullptr; }
  static bool IsValid(Value v) { return v != nullptr; }
  static void Release(Value v) { ReleaseDC(nullptr, v); }
};

template <typename T>
struct ComTraits {
  using Value = T*;
  static Value Empty() { return nullptr; }
  static bool IsValid(Value v) { return v != nullptr; }
  static void Release(Value v) { v->Release(); }
};

using OwnedHandle = Owned<HandleTraits>;
using OwnedFind = Owned<FindTraits>;
using OwnedKey = Owned<KeyTraits>;
using OwnedCoTaskMem = Owned<CoTaskMemTraits>;
using OwnedScreenDc = Owned<ScreenDcTraits>;
template <typename T>
using OwnedGdi = Owned<GdiTraits<T>>;
template <typename T>
using ComPtr = Owned<ComTraits<T>>;

// COM for the lifetime of the scope, apartment-threaded.
class ComScope {
 public:
  ComScope() : initialized_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  ~ComScope() {
    if (initialized_) CoUninitialize();
  }

 private:
  bool initialized_;
};

// The running program's file; empty when Windows cannot tell.
Text OwnProgramPath();

// Empty when Windows does not report the folder.
Text KnownFolderPath(REFKNOWNFOLDERID folderId);

// The file checks of both programs. Each is false for a path that does not exist.
bool PathExists(const Text& path);
bool IsFile(const Text& path);
bool IsFolder(const Text& path);

// Deletes the leftovers (kLeftoverPattern) in the install folder that are no longer in use.
void DeleteLeftovers(const Text& installFolder);

// kSetupMutexPrefix and the current account's SID; empty when Windows cannot tell the SID.
Text SetupMutexName();

// A message box with the product's name as its caption.
inline void ShowProductMessage(const wchar_t* text, UINT icon) {
  MessageBoxW(nullptr, text, kProductName, icon | MB_OK);
}

// Empty when the text cannot be converted. Defined here, so that only the programs that call it carry it:
// the link keeps every function a linked object defines.
inline ByteText ToUtf8(const Text& text) {
  const int length = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), length, nullptr, 0, nullptr, nullptr);
  if (bytes < 1) return ByteText();
  ByteText utf8;
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), length, utf8.Fill(static_cast<std::size_t>(bytes)), bytes, nullptr,
                      nullptr);
  return utf8;
}

}  // namespace nestwork
