// The four error classes of the numeric core and their French messages, and
// every other message the programs show (messages:: below). Two sets of
// texts live elsewhere, each beside what it describes: the companion's usage
// text (HelpText() in cli/arguments.cpp, which quotes the messages it names
// from here), and the page's two texts for when it could not load the core
// at all (web/diedre.js), which the core cannot give since it is not there.
//
// Every failure of a command is one of these exceptions. They are raised where
// the fault arises and caught by nobody in the core; the window (or the
// command-line companion) shows the message, with a period added by
// DisplayText().
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace numeric {

namespace messages {
inline constexpr std::string_view kConvertError = "'%s' n'est pas une valeur flottante correcte";
inline constexpr std::string_view kFormatTooLong = "Résultat de Format supérieur à 4096 caractères";
inline constexpr std::string_view kOverflow = "Débordement flottant";
inline constexpr std::string_view kInvalidOp = "Opération flottante incorrecte";
inline constexpr std::string_view kZeroDivide = "Division flottante par zéro";
// The windows' own: memory running out, and a failure that is none of the
// errors above.
inline constexpr std::string_view kOutOfMemory = "Mémoire insuffisante";
inline constexpr std::string_view kUnexpectedError = "Erreur interne : le calcul n'a pas pu aboutir";
// The Windows program's, when its window cannot be made at all.
inline constexpr std::string_view kNoWindow = "Le programme n'a pas pu créer sa fenêtre.";
// The command-line companion's own lines, each with its period: for a line
// that is not twelve fields ("Ligne de 1 champ : 12 attendus.", "Ligne de 13
// champs : 12 attendus."), for a line too long ("Ligne trop longue : plus de
// 16777216 octets."), and on standard error.
inline constexpr std::string_view kEmptyLine = "Ligne vide : 12 champs attendus.";
inline constexpr std::string_view kFieldCount = "Ligne de ";
inline constexpr std::string_view kFieldCountOne = " champ : 12 attendus.";
inline constexpr std::string_view kFieldCountMany = " champs : 12 attendus.";
inline constexpr std::string_view kLineTooLong = "Ligne trop longue : plus de ";
inline constexpr std::string_view kLineTooLongUnit = " octets.";
inline constexpr std::string_view kReadError = "diedre-cli : erreur de lecture de l'entrée standard : ";
inline constexpr std::string_view kWriteError = "diedre-cli : erreur d'écriture sur la sortie standard : ";
inline constexpr std::string_view kCompanionOutOfMemory = "diedre-cli : mémoire insuffisante.";

// The companion's command line: each usage error is followed by kHelpHint.
// The pieces with an insertion say where it goes: kBadThreadCount
// « 0 » kBadThreadCountTail 64 kBadThreadCountEnd.
inline constexpr std::string_view kHelpHint = " Essayez « diedre-cli --help ».";
inline constexpr std::string_view kThreadsWithoutValue = "L'option --threads attend un nombre : --threads=N.";
inline constexpr std::string_view kBadThreadCount = "Nombre de fils de calcul ";
inline constexpr std::string_view kBadThreadCountTail = " refusé : un entier de 1 à ";
inline constexpr std::string_view kBadThreadCountEnd = " est attendu.";
inline constexpr std::string_view kDecimalWithoutValue = "L'option --decimal attend un caractère : --decimal=C.";
inline constexpr std::string_view kUnknownOption = "Option inconnue : ";  // « --x », then "."
// "11 valeurs données : 12 attendues (XA YA ... ZS), ou aucune ...", with the
// count given first and the coordinates' names in the order they are read.
inline constexpr std::string_view kValueCountOne = " valeur donnée";
inline constexpr std::string_view kValueCountMany = " valeurs données";
inline constexpr std::string_view kValueCountTail = " : 12 attendues (";
inline constexpr std::string_view kValueCountEnd = "), ou aucune pour lire les cas sur l'entrée standard.";
// A decimal separator refused by numeric::IsUsableSeparator: given with
// --decimal (kBadSeparator « ; » kSeparatorExpected), or read from the
// regional settings (kRegionalSeparator « ; » kSeparatorExpected
// kRegionalSeparatorHint), which the companion will not take in its place.
inline constexpr std::string_view kBadSeparator = "Séparateur décimal ";
inline constexpr std::string_view kRegionalSeparator = "diedre-cli : séparateur décimal des réglages régionaux ";
inline constexpr std::string_view kSeparatorExpected =
    " refusé : un seul caractère ASCII visible, autre que « ; », un chiffre, « + », « - », « e » ou « E », est "
    "attendu.";
inline constexpr std::string_view kRegionalSeparatorHint = " Donnez-en un avec --decimal=C.";

// The system's errors as the companion names them after kReadError or
// kWriteError (each system's codes are matched to these in system/io_*.cpp).
inline constexpr std::string_view kNoSpace = "plus de place sur le périphérique";
inline constexpr std::string_view kQuotaExceeded = "quota d'espace disque dépassé";
inline constexpr std::string_view kNotEnoughQuota = "quota insuffisant";
inline constexpr std::string_view kFileTooLarge = "fichier trop grand";
inline constexpr std::string_view kInputOutput = "erreur d'entrée-sortie";
inline constexpr std::string_view kBadDescriptor = "descripteur de fichier fermé ou non valide";
inline constexpr std::string_view kIsDirectory = "c'est un répertoire";
inline constexpr std::string_view kAccessDenied = "accès refusé";
inline constexpr std::string_view kBrokenPipe = "tube rompu";
inline constexpr std::string_view kUnusableDescriptor = "descripteur inutilisable";
inline constexpr std::string_view kSystemError = "erreur système n° ";  // then the code
}  // namespace messages

// Base of the four classes: it carries the message, UTF-8. The message may
// quote a text holding NUL bytes, so it is kept whole beside what(), which
// stops at the first NUL: show Message(), never what().
class EError : public std::runtime_error {
 public:
  explicit EError(const std::string& message) : std::runtime_error(message), message_(message) {}
  const std::string& Message() const { return message_; }

 private:
  std::string message_;
};

// Its message quotes the rejected text whole, as it was given, unless the
// text is too long to be quoted (the fixed long message). The quoted text is
// kept where it stands in the message, not copied again: a text of any
// length costs no more than its message.
class EConvertError : public EError {
 public:
  // A message that quotes the rejected text: `text_size` bytes from `text_at`.
  EConvertError(const std::string& message, std::size_t text_at, std::size_t text_size)
      : EError(message), text_at_(text_at), text_size_(text_size), quotes_text_(true) {}
  // A message that does not quote it.
  explicit EConvertError(const std::string& message) : EError(message) {}

  // The rejected text when the message quotes it; nothing otherwise. A view
  // into this exception's message.
  std::optional<std::string_view> QuotedText() const {
    if (!quotes_text_) return std::nullopt;
    return std::string_view(Message()).substr(text_at_, text_size_);
  }

 private:
  std::size_t text_at_ = 0;
  std::size_t text_size_ = 0;
  bool quotes_text_ = false;
};

class EInvalidOp : public EError {
 public:
  EInvalidOp() : EError(std::string(messages::kInvalidOp)) {}
};

class EOverflow : public EError {
 public:
  EOverflow() : EError(std::string(messages::kOverflow)) {}
};

class EZeroDivide : public EError {
 public:
  EZeroDivide() : EError(std::string(messages::kZeroDivide)) {}
};

// The text a message box shows for a message: a "." is appended when the
// message is not empty and its last byte, read as unsigned, is above '.'
// (46). An empty message stays empty.
std::string DisplayText(std::string_view message);

}  // namespace numeric
