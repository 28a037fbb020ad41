#include "frontends/startup/run.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "frontends/startup/key_script.hpp"
#include "frontends/startup/program_ending.hpp"
#include "frontends/startup/report.hpp"
#include "frontends/startup/stop_signals.hpp"
#include "platform/machine.hpp"
#include "platform/output_file.hpp"
#include "platform/program_end.hpp"

namespace orbigon::frontends {
namespace {

using platform::ProgramEnd;

ProgramEnd ScriptRefused(const std::string& name, const std::string& why) {
  return ProgramEnd{platform::kExitUsage, "key script " + name + ": " + why};
}

ProgramEnd ScriptUnreadable(const std::string& name, const std::string& reason) {
  return ProgramEnd{platform::kExitFatal, "cannot read key script " + name + ": " + reason};
}

ProgramEnd ScriptTooLarge(const std::string& name) {
  return ScriptRefused(name, "larger than " + std::to_string(kMaxKeyScriptBytes >> 20) + " MiB");
}

// Reads `in` to its end; refused when it holds more than kMaxKeyScriptBytes.
std::string ReadBounded(std::FILE* in, const std::string& name) {
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const std::size_t count = std::fread(buffer, 1, sizeof buffer, in);
    if (bytes.size() + count > kMaxKeyScriptBytes) throw ScriptTooLarge(name);
    bytes.append(buffer, count);
    if (count < sizeof buffer) break;
  }
  if (std::ferror(in) != 0) throw ScriptUnreadable(name, "read error");
  return bytes;
}

// The bytes of a key script: standard input for "-", else a regular file or a pipe
// (nothing that may never end, such as a device), at most kMaxKeyScriptBytes. Throws
// ProgramEnd otherwise.
std::string ReadScriptBytes(const std::string& name) {
  if (name == "-") return ReadBounded(stdin, name);
  struct stat status {};
  if (::stat(name.c_str(), &status) != 0) throw ScriptUnreadable(name, std::strerror(errno));
  if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode)) {
    throw ScriptRefused(name, "not a regular file or pipe");
  }
  if (S_ISREG(status.st_mode) && static_cast<std::size_t>(status.st_size) > kMaxKeyScriptBytes) {
    throw ScriptTooLarge(name);
  }
  errno = 0;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(name.c_str(), "rb"),
                                                           &std::fclose);
  if (!in) throw ScriptUnreadable(name, errno != 0 ? std::strerror(errno) : "cannot open");
  return ReadBounded(in.get(), name);
}

KeySequence ReadKeyScript(const std::string& name) {
  auto script = ParseKeyScript(ReadScriptBytes(name));
  if (const auto* error = std::get_if<KeyScriptError>(&script)) {
    throw ScriptRefused(name, error->message);
  }
  return std::move(std::get<KeySequence>(script));
}

// Writes `text` to standard output: 0 when all of it went out, else 1 after the reason.
int WriteStandardOutput(const std::string& text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) {
    return platform::kExitNormal;
  }
  const int reason = errno;
  Report(std::string("cannot write standard output: ") +
         (reason != 0 ? std::strerror(reason) : "write error"));
  return platform::kExitFatal;
}

// Whether two paths name one file: one identity where it exists (links and other
// spellings alike), else one place once their folders are resolved.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  if (std::filesystem::equivalent(a, b, error)) return true;
  const std::filesystem::path placeOfA = std::filesystem::weakly_canonical(a, error);
  if (error) return false;
  const std::filesystem::path placeOfB = std::filesystem::weakly_canonical(b, error);
  return !error && placeOfA == placeOfB;
}

// Every file the run reads or writes, checked against each other before anything is
// written: an input is never an output, no output is one of the run's snapshots, and no two
// outputs are one file (the one put in place last would silently replace the other).
void NoteRunFiles(const Options& options, const Frontend& frontend, platform::RunFiles& files) {
  if (options.keysFile == "-") {
    files.NoteInput(0, "standard input");
  } else if (options.keysFile) {
    files.NoteInput(*options.keysFile);
  }
  const std::vector<std::string> outputs = FileOutputs(options);
  for (auto output = outputs.begin(); output != outputs.end(); ++output) {
    if (options.snapshotDir && frontend.IsSnapshotFile(*options.snapshotDir, *output)) {
      throw platform::CannotWrite(*output, "it would be a snapshot of this run");
    }
    if (std::any_of(outputs.begin(), output,
                    [&](const std::string& earlier) { return SameFile(earlier, *output); })) {
      throw platform::CannotWrite(*output, "it is also another output of this run");
    }
    files.ProtectOutput(*output);
  }
}

}  // namespace

KeySequence Frontend::ReadKeys(const std::string& name) {
  return ReadKeyScript(name);
}

int RunProgram(int argc, char** argv, Frontend& frontend, const ProgramBody& program) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  const bool terminal = frontend.OnTerminal();

  const auto parsed = ParseCommandLine(arguments);
  if (const auto* error = std::get_if<CommandLineError>(&parsed)) {
    Report(error->message);
    if (terminal) Report("try 'orbigon --help'");
    return platform::kExitUsage;
  }
  const Options& options = std::get<Options>(parsed);
  if (terminal && options.help) return WriteStandardOutput(HelpText());
  if (terminal && options.version) return WriteStandardOutput(VersionText() + '\n');

  try {
    KeySequence keys;
    if (options.keysFile) keys = frontend.ReadKeys(*options.keysFile);
    platform::RunFiles files;
    if (terminal) {
      // From here on a stop signal ends the run the way a fatal error does; before, while
      // a key script is read from a pipe, it ends the process as it always would.
      CatchStopSignals();
      NoteRunFiles(options, frontend, files);
    }

    platform::Host& host = frontend.MakeHost(options, std::move(keys), files);
    platform::Machine machine(host);
    machine.ShareRunFiles(files);
    return frontend.RunEnded(RunOn(host, machine, program, options));
  } catch (const ProgramEnd& end) {
    return Ended(end);  // before the program ran: a key script, snapshots, no display
  } catch (const std::exception& error) {
    return Ended(EndOf(error));
  }
}

}  // namespace orbigon::frontends
