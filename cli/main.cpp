// diedre-cli: the window's angle command on the command line or in batch.
//
// The program's edge: it puts the extended unit's start-up settings in force,
// reads the decimal separator from the user's regional settings (unless
// --decimal gives it), and hands the texts to the pure functions of case_line.h.
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "cli/case_line.h"
#include "system/io.h"
#include "cli/output.h"
#include "cli/batch_stream.h"
#include "numeric/errors.h"
#include "numeric/extended.h"
#include "system/decimal_separator.h"

namespace {

using diedre::cli::IoStatus;
using diedre::cli::Output;

constexpr int kAllAngles = 0;
constexpr int kSomeFailed = 1;
constexpr int kTrouble = 2;  // bad usage, or the streams failed

// Best effort: nothing can be done when standard error itself fails.
void Complain(std::string_view text) {
  Output err(diedre::cli::io::StandardError(), text.size() + 64);
  err.WriteLine(text);
  err.Flush();
}

// The final flush and close of standard output, so that an error the system
// reports only then (a full disk, a remote file) is not lost.
IoStatus Finish(Output& out, int& error_number) {
  out.Flush();
  if (out.status() != IoStatus::kOk) {
    error_number = out.error_number();
    return out.status();
  }
  const diedre::cli::io::Transfer closed = diedre::cli::io::CloseStandardOutput();
  error_number = closed.error;
  return closed.status;
}

// The exit code for a stream failure, after its message: a broken pipe ends
// quietly, since nobody reads any more.
int StreamFailure(IoStatus status, int error_number) {
  switch (status) {
    case IoStatus::kOk: return kAllAngles;
    case IoStatus::kBrokenPipe: return kTrouble;
    case IoStatus::kReadError:
      Complain(std::string(numeric::messages::kReadError) +
               diedre::cli::io::ErrorText(error_number) + ".");
      return kTrouble;
    case IoStatus::kWriteError:
      Complain(std::string(numeric::messages::kWriteError) +
               diedre::cli::io::ErrorText(error_number) + ".");
      return kTrouble;
  }
  return kTrouble;
}

int Run(int argc, char** argv) {
  const std::vector<std::string> given = diedre::cli::io::ProgramArguments(argc, argv);
  const std::vector<std::string_view> args(given.begin(), given.end());
  const diedre::cli::Arguments parsed = diedre::cli::ParseArguments(args);

  Output out(diedre::cli::io::StandardOutput());
  int error_number = 0;
  switch (parsed.mode) {
    case diedre::cli::Mode::kUsageError:
      Complain(parsed.error);
      return kTrouble;
    case diedre::cli::Mode::kHelp:
    case diedre::cli::Mode::kVersion: {
      std::string_view text;
      const std::string version = diedre::cli::VersionText();
      text = parsed.mode == diedre::cli::Mode::kHelp ? diedre::cli::HelpText()
                                                     : std::string_view(version);
      text.remove_suffix(1);  // WriteLine adds the '\n'
      out.WriteLine(text);
      const IoStatus status = Finish(out, error_number);
      return StreamFailure(status, error_number);
    }
    case diedre::cli::Mode::kArguments:
    case diedre::cli::Mode::kBatch:
      break;
  }

  std::string separator_error;
  const std::optional<char> chosen =
      diedre::cli::ChooseSeparator(parsed.separator, &diedre::system::ReadRegionalSeparator, separator_error);
  if (!chosen.has_value()) {
    Complain(separator_error);
    return kTrouble;
  }
  const char separator = *chosen;

  if (parsed.mode == diedre::cli::Mode::kArguments) {
    std::string text;
    const bool ok = diedre::cli::ProcessFields(parsed.values, separator, text);
    if (!ok) {
      Complain(text);
      // Standard output is still closed cleanly; it was given nothing.
      const IoStatus status = Finish(out, error_number);
      return status == IoStatus::kOk ? kSomeFailed : StreamFailure(status, error_number);
    }
    out.WriteLine(text);
    const IoStatus status = Finish(out, error_number);
    return StreamFailure(status, error_number);
  }

  const unsigned threads = parsed.threads.value_or(diedre::cli::DefaultThreadCount());
  const diedre::cli::BatchResult result =
      diedre::cli::RunBatch(diedre::cli::io::StandardInput(), out, separator, threads);
  if (result.status != IoStatus::kOk) {
    out.Flush();  // what was answered before a read error still goes out
    return StreamFailure(result.status, result.error_number);
  }
  const IoStatus status = Finish(out, error_number);
  if (status != IoStatus::kOk) return StreamFailure(status, error_number);
  return result.failed_lines == 0 ? kAllAngles : kSomeFailed;
}

}  // namespace

int main(int argc, char** argv) {
  numeric::LoadStartupSettings();
  diedre::cli::io::PrepareStandardStreams();
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    Complain(numeric::messages::kCompanionOutOfMemory);
    return kTrouble;
  }
}
