// The system's handles that the window layer owns, each released with its
// owner, also when the owner's construction fails half way.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <utility>

namespace platform::win32 {

// A GDI object (a font, a bitmap), deleted with its owner. Deleted only once
// nothing uses it any more: a new one is handed to its users first
// (Replace() returns the old one, still alive).
template <typename Handle>
class GdiObject {
 public:
  GdiObject() = default;
  explicit GdiObject(Handle handle) : handle_(handle) {}
  ~GdiObject() { Delete(handle_); }
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;

  Handle get() const { return handle_; }
  // Takes `handle` in and hands the one held back, alive: the caller deletes
  // it once its users hold the new one.
  [[nodiscard]] GdiObject Replace(Handle handle) { return GdiObject(std::exchange(handle_, handle)); }
  GdiObject(GdiObject&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  GdiObject& operator=(GdiObject&& other) noexcept {
    Delete(std::exchange(handle_, std::exchange(other.handle_, nullptr)));
    return *this;
  }

 private:
  static void Delete(Handle handle) {
    if (handle != nullptr) DeleteObject(handle);
  }
  Handle handle_ = nullptr;
};

// An icon loaded from the program's resources, destroyed with its owner. A
// shared icon (the system's, from LoadIcon) is never held here: it is never
// destroyed.
class OwnedIcon {
 public:
  OwnedIcon() = default;
  explicit OwnedIcon(HICON icon) : icon_(icon) {}
  ~OwnedIcon() {
    if (icon_ != nullptr) DestroyIcon(icon_);
  }
  OwnedIcon(const OwnedIcon&) = delete;
  OwnedIcon& operator=(const OwnedIcon&) = delete;
  HICON get() const { return icon_; }

 private:
  HICON icon_ = nullptr;
};

// A window of ours, whose object is in its GWLP_USERDATA. The object's
// destructor destroys it while the object still hears its messages
// (Destroy()). Should the object die without that, its construction having
// failed, the window first forgets its object, so that no message of its
// destruction reaches freed memory, and is destroyed then.
class OwnedWindow {
 public:
  OwnedWindow() = default;
  ~OwnedWindow() {
    if (hwnd_ != nullptr) {
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      DestroyWindow(hwnd_);
    }
  }
  OwnedWindow(const OwnedWindow&) = delete;
  OwnedWindow& operator=(const OwnedWindow&) = delete;

  HWND get() const { return hwnd_; }
  // From WM_NCCREATE, before CreateWindowExW returns.
  void Attach(HWND hwnd) { hwnd_ = hwnd; }
  // From WM_NCDESTROY: the system destroyed it.
  void Detach() { hwnd_ = nullptr; }
  // Destroyed with its object still there to hear it.
  void Destroy() {
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
  }

 private:
  HWND hwnd_ = nullptr;
};

}  // namespace platform::win32
