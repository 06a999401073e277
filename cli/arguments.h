// diedre-cli's command line, as pure functions: no locale and no output here.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "diedre/diedre.h"

namespace diedre::cli {

enum class Mode {
  kHelp,        // --help: the usage text on standard output, exit 0
  kVersion,     // --version
  kArguments,   // twelve values on the command line
  kBatch,       // no value: cases from standard input
  kUsageError,  // `error` says why, exit 2
};

// The most worker threads --threads accepts.
inline constexpr unsigned kMaxThreads = 64;

struct Arguments {
  Mode mode = Mode::kBatch;
  std::optional<char> separator;  // --decimal=C; otherwise the locale's
  std::optional<unsigned> threads;  // --threads=N, from 1 to kMaxThreads; otherwise the default
  api::Texts values{};       // for kArguments
  std::string error;              // for kUsageError: one French line, without '\n'
};

// `args` without the program name. An argument that starts with "--" is an
// option; every other one is a value, so "-5" and "-.5" are numbers. --help
// wins over everything else, then --version; otherwise the first fault is
// reported.
Arguments ParseArguments(std::span<const std::string_view> args);

// True when `c` can be the decimal separator given with --decimal: a visible
// ASCII character that is neither the field separator ';' nor a character the
// numbers already use (a digit, '+', '-', 'e', 'E').
bool IsUsableDecimalSeparator(char c);

// The French usage text, ending with '\n'.
std::string_view HelpText();

// "diedre-cli <version>\n".
std::string VersionText();

}  // namespace diedre::cli
