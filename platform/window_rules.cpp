#include "platform/window_rules.h"

#include <algorithm>

namespace platform {

std::u16string TitleFromProgramPath(std::u16string_view path, const LowerCase& lower) {
  const std::size_t slash = path.find_last_of(u"/\\");
  std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  name = name.substr(0, name.find(u'.'));
  if (name.empty()) return std::u16string();
  const bool pair = name[0] >= 0xD800 && name[0] <= 0xDBFF && name.size() > 1;
  const std::size_t first = pair ? 2 : 1;
  std::u16string title(name.substr(0, first));
  if (name.size() > first) title += lower(name.substr(first));
  return title;
}

ScreenRect PlaceOnScreen(const ScreenRect& designed, const ScreenRect& available) {
  const auto place = [](int start, int length, int low, int room) {
    if (start + length > low + room) start = low + room - length;
    return std::max(start, low);
  };
  const int width = std::min(designed.width, available.width);
  const int height = std::min(designed.height, available.height);
  return ScreenRect{place(designed.left, width, available.left, available.width),
                    place(designed.top, height, available.top, available.height), width, height};
}

int ScrollToShow(int position, int start, int length, int view) {
  if (start < position) return start;
  if (start + length > position + view) return std::min(start, start + length - view);
  return position;
}

}  // namespace platform
