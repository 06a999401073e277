#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "test_streams.h"

namespace cli_test {
namespace {

HANDLE Native(Handle h) { return reinterpret_cast<HANDLE>(h); }
Handle Ours(HANDLE h) { return reinterpret_cast<Handle>(h); }

}  // namespace

Pipe MakePipe() {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  EXPECT_TRUE(::CreatePipe(&read, &write, nullptr, 1 << 16)) << ::GetLastError();
  return {Ours(read), Ours(write)};
}

long WriteSome(Handle h, const char* data, std::size_t size) {
  DWORD written = 0;
  const DWORD n = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 20));
  if (!::WriteFile(Native(h), data, n, &written, nullptr)) return -1;
  return static_cast<long>(written);
}

void Close(Handle h) { ::CloseHandle(Native(h)); }

bool ReadSomeWithin(Handle h, int milliseconds, std::string& into) {
  for (int waited = 0;; ++waited) {
    DWORD available = 0;
    if (!::PeekNamedPipe(Native(h), nullptr, 0, nullptr, &available, nullptr)) return false;
    if (available > 0) break;
    if (waited >= milliseconds) return false;
    ::Sleep(1);
  }
  char buffer[4096];
  DWORD got = 0;
  if (!::ReadFile(Native(h), buffer, sizeof buffer, &got, nullptr) || got == 0) return false;
  into.append(buffer, got);
  return true;
}

ScratchFile::ScratchFile() {
  wchar_t folder[MAX_PATH + 1] = {};
  wchar_t path[MAX_PATH + 1] = {};
  EXPECT_NE(::GetTempPathW(MAX_PATH + 1, folder), 0u);
  EXPECT_NE(::GetTempFileNameW(folder, L"dcl", 0, path), 0u);
  const HANDLE h = ::CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  EXPECT_NE(h, INVALID_HANDLE_VALUE) << ::GetLastError();
  handle_ = Ours(h);
}

ScratchFile::~ScratchFile() { ::CloseHandle(Native(handle_)); }

void ScratchFile::Rewind() { ::SetFilePointer(Native(handle_), 0, nullptr, FILE_BEGIN); }

std::string ScratchFile::Contents() {
  LARGE_INTEGER size{};
  EXPECT_TRUE(::GetFileSizeEx(Native(handle_), &size));
  std::string got(static_cast<std::size_t>(size.QuadPart), '\0');
  Rewind();
  std::size_t at = 0;
  while (at < got.size()) {
    DWORD n = 0;
    if (!::ReadFile(Native(handle_), got.data() + at, static_cast<DWORD>(got.size() - at), &n,
                    nullptr) ||
        n == 0) {
      ADD_FAILURE() << "the scratch file could not be read back";
      break;
    }
    at += n;
  }
  return got;
}

FullDevice OpenFullDevice() {
  // Windows has no full device. Under Wine, the Unix one is reachable through
  // the drive that maps the Unix root, and Wine reports its ENOSPC as a full
  // disk.
  FullDevice full;
  const HANDLE h = ::CreateFileW(L"Z:\\dev\\full", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return full;
  full.ok = true;
  full.handle = Ours(h);
  full.disk_full_error = ERROR_DISK_FULL;
  return full;
}

// On Windows the processors a process may run on are those of its affinity
// mask (a start with "start /affinity", or a CPU set given to Wine, narrows
// it), and that is what the C++ library counts.
unsigned ProcessorsOnline() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) return 0;
  unsigned count = 0;
  for (; process != 0; process &= process - 1) ++count;
  return count;
}

}  // namespace cli_test
