#include "cli/arguments.h"

#include "cli/case_line.h"

#include <string>

#include "numeric/errors.h"
#include "numeric/separator.h"

namespace diedre::cli {
namespace {

namespace m = numeric::messages;

constexpr std::string_view kDecimalOption = "--decimal";
constexpr std::string_view kThreadsOption = "--threads";

std::string UsageError(std::string message) {
  message.append(m::kHelpHint);
  return message;
}

std::string Quoted(std::string_view text) { return "« " + ShowableText(text) + " »"; }

// The coordinates' names in the order they are read, as their boxes are
// named without "ed_", joined by `between`: "xa;ya;...;zs", or in capitals.
std::string CoordinateList(char between, bool capitals) {
  std::string list;
  for (const std::string_view box : api::kCoordinateBoxes) {
    if (!list.empty()) list.push_back(between);
    for (const char c : box.substr(box.find('_') + 1)) {
      list.push_back(capitals && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
  }
  return list;
}

// True when `arg` is `option` alone or `option=...`.
bool IsOption(std::string_view arg, std::string_view option) {
  return arg.starts_with(option) && (arg.size() == option.size() || arg[option.size()] == '=');
}

// A count of threads in plain decimal digits, from 1 to kMaxThreads.
std::optional<unsigned> ThreadCount(std::string_view text) {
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

std::optional<char> ChooseSeparator(std::optional<char> given, numeric::SettingSeparator (*read_regional)(),
                                    std::string& error) {
  error.clear();
  if (given.has_value()) return given;
  const numeric::SettingSeparator regional = read_regional();
  if (!regional.refused) return regional.separator;
  error = std::string(m::kRegionalSeparator) + Quoted(std::string_view(&regional.refused_character, 1)) +
          std::string(m::kSeparatorExpected) + std::string(m::kRegionalSeparatorHint);
  return std::nullopt;
}

Arguments ParseArguments(std::span<const std::string_view> args) {
  Arguments result;
  bool help = false;
  bool version = false;
  std::string first_error;
  std::size_t value_count = 0;
  for (const std::string_view arg : args) {
    if (!arg.starts_with("--")) {
      if (value_count < api::kCoordinates) result.values[value_count] = arg;
      ++value_count;
      continue;
    }
    if (arg == "--help") {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else if (IsOption(arg, kThreadsOption)) {
      const std::string_view value =
          arg.size() > kThreadsOption.size() ? arg.substr(kThreadsOption.size() + 1) : "";
      const std::optional<unsigned> count = ThreadCount(value);
      if (!count.has_value()) {
        if (first_error.empty()) {
          first_error = UsageError(
              value.empty() ? std::string(m::kThreadsWithoutValue)
                            : std::string(m::kBadThreadCount) + Quoted(value) + std::string(m::kBadThreadCountTail) +
                                  std::to_string(kMaxThreads) + std::string(m::kBadThreadCountEnd));
        }
        continue;
      }
      result.threads = count;
    } else if (IsOption(arg, kDecimalOption)) {
      if (arg.size() <= kDecimalOption.size() + 1) {  // "--decimal" or "--decimal="
        if (first_error.empty()) {
          first_error = UsageError(std::string(m::kDecimalWithoutValue));
        }
        continue;
      }
      const std::string_view value = arg.substr(kDecimalOption.size() + 1);
      if (value.size() != 1 || !numeric::IsUsableSeparator(value[0])) {
        if (first_error.empty()) {
          first_error = UsageError(std::string(m::kBadSeparator) + Quoted(value) + std::string(m::kSeparatorExpected));
        }
        continue;
      }
      result.separator = value[0];
    } else if (first_error.empty()) {
      first_error = UsageError(std::string(m::kUnknownOption) + Quoted(arg) + ".");
    }
  }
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
                              std::string(value_count == 1 ? m::kValueCountOne : m::kValueCountMany) +
                              std::string(m::kValueCountTail) + CoordinateList(' ', true) +
                              std::string(m::kValueCountEnd));
  } else {
    result.mode = Mode::kArguments;
  }
  if (result.mode != Mode::kArguments) result.values = {};
  return result;
}

std::string_view HelpText() {
  // Built once, with the limits the program applies.
  static const std::string text = std::string(R"(Usage : diedre-cli [--decimal=C] )") + CoordinateList(' ', true) + R"(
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
séparés par « ; », dans l'ordre )" + CoordinateList(';', false) + R"(. Chaque
ligne lue donne exactement une ligne sur la sortie standard : l'angle, ou le
message d'erreur suivi de son point. Une ligne fautive n'arrête pas les
suivantes.

Options :
  --decimal=C  le séparateur décimal : un seul caractère ASCII visible,
               autre que « ; », un chiffre, « + », « - », « e » ou « E ».
               Par défaut, celui des réglages régionaux (« . » s'il n'est
               pas un seul caractère ASCII) ; s'il est l'un des caractères
               refusés, le programme s'arrête avec le code 2 sans rien lire.
  --threads=N  le nombre de fils de calcul pour les cas lus sur l'entrée
               standard, de 1 à )" + std::to_string(kMaxThreads) + R"( (par défaut, le nombre de processeurs, au
               plus 8). Les lignes de sortie restent dans l'ordre des lignes
               lues, et chaque résultat est le même quel que soit N.
  --help       affiche cette aide.
  --version    affiche la version.

Lecture des lignes :
  - Les fins de ligne LF et CRLF sont acceptées. Une dernière ligne sans fin de
    ligne est lue. Une entrée vide ne donne aucune ligne.
  - Une ligne vide donne « )" + std::string(m::kEmptyLine) + R"( » ; une ligne
    d'un autre nombre de champs, par exemple
    « )" + std::string(m::kFieldCount) + "11" +
                                std::string(m::kFieldCountMany) + R"( »
  - Une ligne compte au plus )" + std::to_string(kMaxLineBytes) + " octets (" +
                                std::to_string(kMaxLineBytes >> 20) + R"( Mio), fin de ligne non
    comptée. Une ligne plus longue est lue jusqu'à sa fin sans être gardée et
    donne « )" + LineTooLongMessage() + R"( »
  - Un champ rejeté de 4055 caractères ou plus donne
    « )" + numeric::DisplayText(m::kFormatTooLong) + R"( »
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
  2  usage incorrect, séparateur décimal régional refusé, ou erreur de
     lecture ou d'écriture (disque plein, par exemple), avec un message sur
     la sortie d'erreur ; ou sortie fermée en cours de route (tube rompu),
     sans message.
)";
  return text;
}

std::string VersionText() { return "diedre-cli " DIEDRE_VERSION "\n"; }

}  // namespace diedre::cli
