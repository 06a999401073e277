// The messages the tests expect, written out here once as literals. They are
// not taken from numeric/errors.h on purpose: a message changed there by
// mistake must fail the tests, not follow into them.
#pragma once

#include <string>
#include <string_view>

namespace test_messages {

// The core's errors, as numeric::EError::Message() gives them.
inline const std::string kInvalidOp = "Opération flottante incorrecte";
inline const std::string kOverflow = "Débordement flottant";
inline const std::string kZeroDivide = "Division flottante par zéro";
inline const std::string kFormatTooLong = "Résultat de Format supérieur à 4096 caractères";

// The conversion error for a rejected text, quoted whole; kNotAFloat is what
// follows the text.
inline const std::string kNotAFloat = "' n'est pas une valeur flottante correcte";
inline std::string NotAFloat(std::string_view text) { return "'" + std::string(text) + kNotAFloat; }

// The windows' own.
inline const std::string kOutOfMemory = "Mémoire insuffisante";
inline const std::string kUnexpectedError = "Erreur interne : le calcul n'a pas pu aboutir";

// A message as a box (or a line of the companion) shows it: with its period.
inline std::string Shown(std::string_view message) { return std::string(message) + "."; }

// The companion's own lines.
inline const std::string kEmptyLine = "Ligne vide : 12 champs attendus.";
inline const std::string kLineTooLong = "Ligne trop longue : plus de 16777216 octets.";
inline const std::string kReadError = "diedre-cli : erreur de lecture de l'entrée standard : ";
inline const std::string kWriteError = "diedre-cli : erreur d'écriture sur la sortie standard : ";
inline const std::string kCliOutOfMemory = "diedre-cli : mémoire insuffisante.";

}  // namespace test_messages
