#include <langinfo.h>
#include <locale.h>

#include "system/decimal_separator.h"

namespace diedre::system {

numeric::SettingSeparator ReadRegionalSeparator() {
  // "" names the locale of the environment, category by category; an unknown
  // name gives no locale at all, and the "C" locale's point.
  const locale_t numeric_locale = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (numeric_locale == static_cast<locale_t>(nullptr)) return numeric::SettingSeparator{};
  const numeric::SettingSeparator result =
      numeric::SeparatorFromSetting(::nl_langinfo_l(RADIXCHAR, numeric_locale));
  ::freelocale(numeric_locale);
  return result;
}

}  // namespace diedre::system
