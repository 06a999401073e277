// A locale made for a test: the "POSIX" locale but for its decimal point,
// compiled with localedef into a folder of the test's own, which LOCPATH
// names to this process and to the children it starts. No installed locale
// has a decimal point the companion must refuse (';', 'e'); this one does.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include <unistd.h>

namespace test_locale {

// Makes the locale `name` (for instance "xx_SEMI.UTF-8") whose decimal point
// is the ASCII character `point`, in this process's folder of made locales
// under the system's temporary one, and sets LOCPATH to that folder, which it
// returns (the locales made before stay beside it). Nothing when localedef
// cannot make it (no localedef, or no charmaps: package locales).
inline std::optional<std::filesystem::path> MakeLocale(const std::string& name, char point) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path dir = fs::temp_directory_path(ec) / ("diedre-locales-" + std::to_string(::getpid()));
  if (ec) return std::nullopt;
  fs::remove_all(dir / name, ec);
  fs::create_directories(dir, ec);
  if (ec) return std::nullopt;
  const fs::path source = dir / (name + ".source");
  {
    std::ofstream out(source);
    char code[16];
    std::snprintf(code, sizeof code, "<U%04X>", static_cast<unsigned>(static_cast<unsigned char>(point)));
    for (const char* category : {"LC_IDENTIFICATION", "LC_CTYPE", "LC_COLLATE", "LC_MONETARY", "LC_TIME",
                                 "LC_MESSAGES"}) {
      out << category << "\ncopy \"POSIX\"\nEND " << category << "\n";
    }
    out << "LC_NUMERIC\ndecimal_point \"" << code << "\"\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n";
    if (!out) return std::nullopt;
  }
  // -c: the categories left out only warn. Its exit code counts the
  // warnings; what tells is whether the numeric part was written.
  const std::string command = "localedef -c -i '" + source.string() + "' -f UTF-8 '" + (dir / name).string() +
                              "' >/dev/null 2>&1";
  static_cast<void>(std::system(command.c_str()));
  if (!fs::exists(dir / name / "LC_NUMERIC", ec)) return std::nullopt;
  ::setenv("LOCPATH", dir.c_str(), 1);
  return dir;
}

}  // namespace test_locale
