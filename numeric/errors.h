// The four error classes of the numeric core and their French messages.
//
// Every failure of a command is one of these exceptions. They are raised where
// the fault arises and caught by nobody in the core; the window (or the
// command-line companion) shows the message, with a period added by
// DisplayText().
#pragma once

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

class EConvertError : public EError {
 public:
  using EError::EError;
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
