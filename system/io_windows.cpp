// diedre-cli's streams on Windows: ReadFile and WriteFile on the standard
// handles, which carry bytes as they are (no text mode: "\n" stays "\n" and
// 0x1A is an ordinary byte); text for a console written as UTF-16 with
// WriteConsoleW, and read from one with ReadConsoleW, so that accents show
// and arrive whatever the console's code page; the arguments taken from the
// wide command line as UTF-8.
//
// Line endings: the output ends each line with "\n" alone, as on Linux, so
// that the output files of both systems compare byte for byte; a console
// shows "\n" as a new line, and every current Windows editor reads LF files.
// The input may end its lines with "\r\n" or "\n".
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "numeric/errors.h"
#include "system/io.h"
#include "system/utf16.h"

namespace diedre::system::io {
namespace {

HANDLE Native(Handle h) { return reinterpret_cast<HANDLE>(h); }
Handle Ours(HANDLE h) { return reinterpret_cast<Handle>(h); }

int Code(DWORD error) { return static_cast<int>(error); }

// Memory the system allocated with LocalAlloc, as a unique_ptr's deleter.
struct LocalMemory {
  void operator()(void* memory) const noexcept { ::LocalFree(memory); }
};

bool IsConsole(HANDLE h) {
  DWORD mode;
  return ::GetConsoleMode(h, &mode) != 0;
}

// The pipe's reader is gone: the pipe is closing (ERROR_NO_DATA), closed, or,
// as Wine reports it, no longer connected.
bool IsBrokenPipe(DWORD error) {
  return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED;
}

// One call moves at most this much: the counts of ReadFile and WriteFile are
// 32-bit.
constexpr std::size_t kMostPerCall = std::size_t{1} << 30;

// UTF-8 to UTF-16, as much as one call moves.
std::wstring Wide(const char* data, std::size_t size) {
  return FromUtf8(std::string_view(data, std::min(size, kMostPerCall)));
}

// The whole text to a console, in pieces small enough for any console and
// never between the two halves of a surrogate pair.
Transfer WriteConsole(HANDLE out, const char* data, std::size_t size) {
  Transfer t;
  const std::wstring text = Wide(data, size);
  constexpr std::size_t kPiece = 8192;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t piece = std::min(kPiece, text.size() - at);
    if (piece == kPiece && text[at + piece - 1] >= 0xD800 && text[at + piece - 1] < 0xDC00) --piece;
    DWORD written = 0;
    if (!::WriteConsoleW(out, text.data() + at, static_cast<DWORD>(piece), &written, nullptr)) {
      t.status = IoStatus::kWriteError;
      t.error = Code(::GetLastError());
      return t;
    }
    if (written == 0) {
      t.status = IoStatus::kWriteError;
      t.error = Code(ERROR_WRITE_FAULT);
      return t;
    }
    at += written;
  }
  t.bytes = std::min(size, kMostPerCall);
  return t;
}

// Text typed on a console, read as UTF-16 with ReadConsoleW and handed on as
// UTF-8: ReadFile would give it in the console's code page, where an accent
// is not UTF-8. Ctrl+Z at the start of a line ends the input, as for every
// console program; elsewhere it is a character like another. One reader
// only: the batch reads its input on one thread.
class ConsoleInput {
 public:
  Transfer Read(HANDLE in, char* data, std::size_t size) {
    Transfer t;
    while (ready_.empty() && !ended_) {
      wchar_t typed[4096];
      DWORD got = 0;
      if (!::ReadConsoleW(in, typed, static_cast<DWORD>(std::size(typed)), &got, nullptr)) {
        t.status = IoStatus::kReadError;
        t.error = Code(::GetLastError());
        return t;
      }
      if (got == 0) {
        ended_ = true;
        break;
      }
      Take(typed, got);
    }
    const std::size_t n = std::min(size, ready_.size() - at_);
    std::copy_n(ready_.data() + at_, n, data);
    at_ += n;
    if (at_ == ready_.size()) {
      ready_.clear();
      at_ = 0;
    }
    t.bytes = n;
    return t;
  }

 private:
  void Take(const wchar_t* typed, DWORD got) {
    std::wstring text;
    text.reserve(got + 1);
    if (high_surrogate_ != 0) text.push_back(high_surrogate_);
    high_surrogate_ = 0;
    for (DWORD i = 0; i < got; ++i) {
      const wchar_t c = typed[i];
      if (c == 0x1A && line_start_) {
        ended_ = true;  // what follows on the console is not ours
        break;
      }
      text.push_back(c);
      line_start_ = c == L'\n';
    }
    // Half a pair waits for its other half.
    if (!ended_ && !text.empty() && text.back() >= 0xD800 && text.back() < 0xDC00) {
      high_surrogate_ = text.back();
      text.pop_back();
    }
    if (text.empty()) return;
    ready_ = ToUtf8(text);
    at_ = 0;
  }

  std::string ready_;  // converted, not yet handed on
  std::size_t at_ = 0;
  wchar_t high_surrogate_ = 0;
  bool line_start_ = true;
  bool ended_ = false;
};

}  // namespace

Handle StandardInput() { return Ours(::GetStdHandle(STD_INPUT_HANDLE)); }
Handle StandardOutput() { return Ours(::GetStdHandle(STD_OUTPUT_HANDLE)); }
Handle StandardError() { return Ours(::GetStdHandle(STD_ERROR_HANDLE)); }

void PrepareStandardStreams() {
  // Errors are reported on standard error, never in a dialog box.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  // The narrow argv is in the ANSI code page, which cannot hold every
  // character; the wide command line can.
  int count = 0;
  // The vector the system made, freed however this ends: a conversion that
  // runs out of memory throws.
  const std::unique_ptr<wchar_t*, LocalMemory> wide(::CommandLineToArgvW(::GetCommandLineW(), &count));
  if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> args;
  args.reserve(count > 0 ? static_cast<std::size_t>(count - 1) : 0);
  for (int i = 1; i < count; ++i) args.push_back(ToUtf8(std::wstring_view(wide.get()[i])));
  return args;
}

Transfer Read(Handle in, char* data, std::size_t size) {
  if (IsConsole(Native(in))) {
    static ConsoleInput console;
    return console.Read(Native(in), data, size);
  }
  Transfer t;
  DWORD got = 0;
  if (::ReadFile(Native(in), data, static_cast<DWORD>(std::min(size, kMostPerCall)), &got,
                 nullptr)) {
    t.bytes = got;  // 0: the end of a file, or Ctrl+Z on a console
    return t;
  }
  const DWORD error = ::GetLastError();
  // The writer of a pipe closed its end: the input has ended.
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return t;
  t.status = IoStatus::kReadError;
  t.error = Code(error);
  return t;
}

Transfer Write(Handle out, const char* data, std::size_t size) {
  const HANDLE h = Native(out);
  if (IsConsole(h)) return WriteConsole(h, data, size);
  Transfer t;
  DWORD written = 0;
  if (!::WriteFile(h, data, static_cast<DWORD>(std::min(size, kMostPerCall)), &written,
                   nullptr)) {
    const DWORD error = ::GetLastError();
    t.status = IsBrokenPipe(error) ? IoStatus::kBrokenPipe : IoStatus::kWriteError;
    t.error = Code(error);
    return t;
  }
  if (written == 0) {  // no progress and no reason: treat as a full device
    t.status = IoStatus::kWriteError;
    t.error = Code(ERROR_DISK_FULL);
    return t;
  }
  t.bytes = written;
  return t;
}

bool InputReady(Handle in) {
  const HANDLE h = Native(in);
  switch (::GetFileType(h)) {
    case FILE_TYPE_DISK: return true;
    case FILE_TYPE_PIPE: {
      DWORD available = 0;
      // A pipe whose writer is gone is ready: the read sees its end at once.
      if (!::PeekNamedPipe(h, nullptr, 0, nullptr, &available, nullptr)) return true;
      return available > 0;
    }
    case FILE_TYPE_CHAR: return false;  // a console: someone is typing
    default: return true;               // cannot be told
  }
}

Transfer CloseStandardOutput() {
  // WriteFile has reported every error already: a handle keeps no buffer.
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (out != nullptr && out != INVALID_HANDLE_VALUE) ::CloseHandle(out);
  return {};
}

std::string ErrorText(int error) {
  namespace m = numeric::messages;
  switch (static_cast<DWORD>(error)) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return std::string(m::kNoSpace);
    case ERROR_NOT_ENOUGH_QUOTA: return std::string(m::kNotEnoughQuota);
    case ERROR_FILE_TOO_LARGE: return std::string(m::kFileTooLarge);
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_CRC: return std::string(m::kInputOutput);
    case ERROR_INVALID_HANDLE: return std::string(m::kBadDescriptor);
    case ERROR_ACCESS_DENIED: return std::string(m::kAccessDenied);
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED: return std::string(m::kBrokenPipe);
    case ERROR_INVALID_FUNCTION:
    case ERROR_INVALID_PARAMETER: return std::string(m::kUnusableDescriptor);
    default: return std::string(m::kSystemError) + std::to_string(error);
  }
}

}  // namespace diedre::system::io
