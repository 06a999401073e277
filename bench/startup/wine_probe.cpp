// Start to first paint of diedre.exe under Wine: the time from the start of
// the process to the moment the form's picture is on the screen (the light
// yellow of its background at the image's top-left corner), once per run.
//
//   wine_startup_probe.exe <diedre.exe> <runs>
//
// Prints one line per run: milliseconds. Each run closes the program and
// waits for its end before the next.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

HWND FindForm(DWORD thread) {
  HWND found = nullptr;
  EnumThreadWindows(
      thread,
      [](HWND hwnd, LPARAM p) -> BOOL {
        wchar_t name[32] = {};
        GetClassNameW(hwnd, name, 32);
        if (std::wcscmp(name, L"TForm1") == 0 && IsWindowVisible(hwnd)) {
          *reinterpret_cast<HWND*>(p) = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

bool PictureShown(HWND form) {
  POINT corner{39 + 2, 30 + 2};  // inside the picture, away from every label and box
  ClientToScreen(form, &corner);
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, corner.x, corner.y);
  ReleaseDC(nullptr, screen);
  return c == RGB(255, 255, 128);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: wine_startup_probe <diedre.exe> <runs>\n");
    return 2;
  }
  const std::wstring exe = argv[1];
  const int runs = _wtoi(argv[2]);
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  for (int run = 0; run < runs; ++run) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    std::wstring command = L"\"" + exe + L"\"";
    LARGE_INTEGER start, now;
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
      std::fprintf(stderr, "cannot start the program (error %lu)\n", GetLastError());
      return 1;
    }
    HWND form = nullptr;
    for (;;) {
      QueryPerformanceCounter(&now);
      const double ms = 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) /
                        static_cast<double>(frequency.QuadPart);
      if (form == nullptr) form = FindForm(process.dwThreadId);
      if (form != nullptr && PictureShown(form)) {
        std::printf("%.1f\n", ms);
        std::fflush(stdout);
        break;
      }
      if (ms > 30000) {
        std::fprintf(stderr, "no picture on the screen after 30 s\n");
        TerminateProcess(process.hProcess, 3);
        return 1;
      }
      Sleep(1);
    }
    PostMessageW(form, WM_CLOSE, 0, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  return 0;
}
