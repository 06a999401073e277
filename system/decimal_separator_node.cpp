// The companion on Node (WebAssembly): its C library reads no locale data, so
// the locale that the environment names, as on Linux (LC_ALL, then
// LC_NUMERIC, then LANG), is looked up in Node's own locale data (Intl): a
// locale Intl does not have gives '.', as a locale that is not installed does
// on Linux.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>

#include "system/decimal_separator.h"

namespace {

// The decimal separator of the locale named `tag` (BCP 47) as Intl formats
// it, written into `out` (room for `room` bytes with the terminator); an
// empty text when Intl has no such locale.
EM_JS(void, IntlDecimalSeparator, (const char* tag, char* out, int room), {
  let decimal = "";
  try {
    const name = UTF8ToString(tag);
    if (Intl.NumberFormat.supportedLocalesOf([name]).length === 1) {
      const part = new Intl.NumberFormat(name).formatToParts(1.5).find((p) => p.type === "decimal");
      if (part) decimal = part.value;
    }
  } catch (e) {
    decimal = "";
  }
  stringToUTF8(decimal, out, room);
});

const char* Named(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

}  // namespace

namespace diedre::system {

numeric::SettingSeparator ReadRegionalSeparator() {
  const char* name = Named("LC_ALL");
  if (name == nullptr) name = Named("LC_NUMERIC");
  if (name == nullptr) name = Named("LANG");
  if (name == nullptr) return numeric::SettingSeparator{};
  // language[_TERRITORY][.codeset][@modifier] to language[-TERRITORY].
  std::string locale(name);
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale.empty() || locale == "C" || locale == "POSIX") return numeric::SettingSeparator{};
  for (char& c : locale) {
    if (c == '_') c = '-';
  }
  char decimal[8] = {};
  IntlDecimalSeparator(locale.c_str(), decimal, static_cast<int>(sizeof decimal));
  return numeric::SeparatorFromSetting(decimal);
}

}  // namespace diedre::system
