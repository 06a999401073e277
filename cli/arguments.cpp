/*
 * Turns the command-line words into one Arguments record, and builds the help and version texts.
 * ParseArguments makes a single pass that sorts each word into an option or a value, noting faults
 * instead of stopping at them. Only after the pass does it choose the mode, because a later word
 * can still outrank an earlier fault. The small helpers above it recognise options, check their
 * values and word the French messages. The limits quoted in the help come from the same constants
 * that the checks and the line reader use.
 */
#include "cli/arguments.h"

#include "cli/batch.h"

#include <string>

namespace diedre::cli {
namespace {

constexpr std::string_view kDecimalOption = "--decimal";
constexpr std::string_view kThreadsOption = "--threads";
// Starts with a space because it is appended directly after a message's final period.
constexpr std::string_view kHelpHint = " Essayez « diedre-cli --help ».";

std::string UsageError(std::string message) {
  message.append(kHelpHint);
  return message;
}

// An argument can hold arbitrary bytes. ShowableText replaces control characters and malformed
// UTF-8, so the quoted text cannot break the error's single line.
std::string Quoted(std::string_view text) { return "« " + ShowableText(text) + " »"; }

// True when `arg` is `option` alone or `option=...`.
bool IsOption(std::string_view arg, std::string_view option) {
  // The size test comes first, so the index is in range when it is read. "--decimal=," matches,
  // while "--decimals" shares the prefix but has 's' where '=' must be, and ends up as an unknown
  // option.
  return arg.starts_with(option) && (arg.size() == option.size() || arg[option.size()] == '=');
}

// A count of threads in plain decimal digits, from 1 to kMaxThreads.
std::optional<unsigned> ThreadCount(std::string_view text) {
  // Three digits give at most 999. The limit is on length, not value: "064" gives 64, but "0064"
  // is refused.
  if (text.empty() || text.size() > 3) return std::nullopt;  // no overflow below
  unsigned n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  if (n < 1 || n > kMaxThreads) return std::nullopt;
  return n;
}

}  // namespace

bool IsUsableDecimalSeparator(char c) {
  // Bytes from 0x80 up fail whether char is signed or not: they are negative and fall below ' ',
  // or positive and lie above '~'.
  if (c <= ' ' || c > '~') return false;  // visible ASCII only
  if (c >= '0' && c <= '9') return false;
  return c != kFieldSeparator && c != '+' && c != '-' && c != 'e' && c != 'E';
}

Arguments ParseArguments(std::span<const std::string_view> args) {
  Arguments result;
  bool help = false;
  bool version = false;
  std::string first_error;
  std::size_t value_count = 0;
  for (const std::string_view arg : args) {
    if (!arg.starts_with("--")) {
      // Values past the twelfth are counted but not stored, which keeps the index in range and
      // still lets the error message give the real total.
      if (value_count < api::kCoordinates) result.values[value_count] = arg;
      ++value_count;
      continue;
    }
    if (arg == "--help") {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else if (IsOption(arg, kThreadsOption)) {
      // The guard is needed because substr throws when its start is past the end: "--threads" has
      // 9 characters and the value would start at 10. "--threads=" has exactly 10, so it yields an
      // empty value.
      const std::string_view value =
          arg.size() > kThreadsOption.size() ? arg.substr(kThreadsOption.size() + 1) : "";
      const std::optional<unsigned> count = ThreadCount(value);
      if (!count.has_value()) {
        // A later fault leaves the first message in place.
        if (first_error.empty()) {
          first_error = UsageError(
              value.empty() ? std::string("L'option --threads attend un nombre : --threads=N.")
                            : "Nombre de fils de calcul " + Quoted(value) +
                                  " refusé : un entier de 1 à " + std::to_string(kMaxThreads) +
                                  " est attendu.");
        }
        continue;
      }
      result.threads = count;
    } else if (IsOption(arg, kDecimalOption)) {
      // "--decimal" has 9 characters and "--decimal=" has 10, so past this test the value has at
      // least one byte.
      if (arg.size() <= kDecimalOption.size() + 1) {  // "--decimal" or "--decimal="
        if (first_error.empty()) {
          first_error = UsageError("L'option --decimal attend un caractère : --decimal=C.");
        }
        continue;
      }
      const std::string_view value = arg.substr(kDecimalOption.size() + 1);
      // The size is in bytes, so an accented letter, two bytes in UTF-8, is refused. "--decimal=="
      // is accepted and makes '=' the separator.
      if (value.size() != 1 || !IsUsableDecimalSeparator(value[0])) {
        if (first_error.empty()) {
          first_error = UsageError(
              "Séparateur décimal " + Quoted(value) +
              " refusé : un seul caractère ASCII visible, autre que « ; », un chiffre, "
              "« + », « - », « e » ou « E », est attendu.");
        }
        continue;
      }
      // When the option is repeated, the last valid one wins.
      result.separator = value[0];
    } else if (first_error.empty()) {
      first_error = UsageError("Option inconnue : " + Quoted(arg) + ".");
    }
  }
  // The order of these tests is the order of precedence. A usage fault is tested before the number
  // of values, so a bad option with no value does not start a batch.
  if (help) {
    result.mode = Mode::kHelp;
  } else if (version) {
    result.mode = Mode::kVersion;
  } else if (!first_error.empty()) {
    result.mode = Mode::kUsageError;
    result.error = std::move(first_error);
  } else if (value_count == 0) {
    result.mode = Mode::kBatch;
  } else if (value_count != api::kCoordinates) {
    result.mode = Mode::kUsageError;
    result.error = UsageError(std::to_string(value_count) +
                              (value_count == 1 ? " valeur donnée" : " valeurs données") +
                              " : 12 attendues (XA YA ZA XB YB ZB XC YC ZC XS YS ZS), "
                              "ou aucune pour lire les cas sur l'entrée standard.");
  } else {
    result.mode = Mode::kArguments;
  }
  // Values gathered before another mode was chosen are dropped, so a caller never sees a partial
  // set.
  if (result.mode != Mode::kArguments) result.values = {};
  return result;
}

// The text is a static string built on the first call, so the returned view stays valid until the
// program's static objects are destroyed. The shift by 20 turns bytes into Mio: 16777216 gives 16.
std::string_view HelpText() {
  // Built once, with the limits the program applies.
  static const std::string text = std::string(R"(Usage : diedre-cli [--decimal=C] XA YA ZA XB YB ZB XC YC ZC XS YS ZS
        diedre-cli [--decimal=C] [--threads=N] < cas.csv
        diedre-cli --help | --version

Calcule l'angle dièdre, en degrés de 0 à 180, entre le plan des points S, a, b
et le plan des points S, b, c, qui partagent l'arête S-b, avec les mêmes
calculs, les mêmes textes et les mêmes messages que la fenêtre de Diedre.

Avec douze valeurs, affiche l'angle comme la fenêtre l'affiche. En cas
d'erreur, le message, suivi de son point, va sur la sortie d'erreur et le code
de sortie est 1. Un argument qui commence par « -- » est une option ; tout
autre argument est une valeur : « -5 » et « -.5 » sont des nombres.

Sans valeur, lit les cas sur l'entrée standard, un par ligne : douze champs
séparés par « ; », dans l'ordre xa;ya;za;xb;yb;zb;xc;yc;zc;xs;ys;zs. Chaque
ligne lue donne exactement une ligne sur la sortie standard : l'angle, ou le
message d'erreur suivi de son point. Une ligne fautive n'arrête pas les
suivantes.

Options :
  --decimal=C  le séparateur décimal (par défaut, celui des réglages
               régionaux) : un seul caractère ASCII visible, autre que « ; »,
               un chiffre, « + », « - », « e » ou « E ».
  --threads=N  le nombre de fils de calcul pour les cas lus sur l'entrée
               standard, de 1 à )") + std::to_string(kMaxThreads) + R"( (par défaut, le nombre de processeurs, au
               plus 8). Les lignes de sortie restent dans l'ordre des lignes
               lues, et chaque résultat est le même quel que soit N.
  --help       affiche cette aide.
  --version    affiche la version.

Lecture des lignes :
  - Les fins de ligne LF et CRLF sont acceptées. Une dernière ligne sans fin de
    ligne est lue. Une entrée vide ne donne aucune ligne.
  - Une ligne vide donne « Ligne vide : 12 champs attendus. » ; une ligne
    d'un autre nombre de champs, par exemple « Ligne de 11 champs : 12
    attendus. »
  - Une ligne compte au plus )" + std::to_string(kMaxLineBytes) + " octets (" +
                                std::to_string(kMaxLineBytes >> 20) + R"( Mio), fin de ligne non
    comptée. Une ligne plus longue est lue jusqu'à sa fin sans être gardée et
    donne « )" + LineTooLongMessage() + R"( »
  - Un champ rejeté de 4055 caractères ou plus donne « Résultat de Format
    supérieur à 4096 caractères. »
  - Un octet nul, un caractère de contrôle ou un octet qui n'est pas de l'UTF-8
    valide n'est jamais un chiffre : le champ est rejeté. Dans le message, le
    texte cité montre chaque octet qui n'appartient pas à une séquence UTF-8
    valide, et chaque caractère de contrôle autre que la tabulation (l'octet
    nul compris), par U+FFFD (« � ») : la sortie reste de l'UTF-8 valide, sans
    octet nul. La limite de 4096 caractères compte le texte tel qu'il est
    montré.

Codes de sortie :
  0  chaque cas a donné un angle (une entrée vide aussi) ;
  1  au moins un cas a donné un message d'erreur ;
  2  usage incorrect, ou erreur de lecture ou d'écriture (disque plein, par
     exemple), avec un message sur la sortie d'erreur ; ou sortie fermée en
     cours de route (tube rompu), sans message.
)";
  return text;
}

// The three pieces are joined at compile time, so DIEDRE_VERSION must be a macro that expands to a
// string literal.
std::string VersionText() { return "diedre-cli " DIEDRE_VERSION "\n"; }

}  // namespace diedre::cli
