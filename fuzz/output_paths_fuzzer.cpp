// The whole program's outputs under a fuzzed command line. Over a small tree of files (a
// key script, an elements file, links to both, a folder, a snapshot folder holding a file
// of the user's, a full device), the input's bytes choose the paths of --keys, --ephemeris,
// --picture and --snapshots, and the real program runs headless on them. Whatever the
// choice: no input of the run changes, the user's file in the snapshot folder stays, no
// temporary file is left behind, standard error is lines of "orbigon: ", and the status is
// one of the documented ones. A run that does not end in a minute is a hang.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kPaths[] = {
    "keys.txt", "ONESAT.DAT",  "keys-link",   "sat-link",       "folder",
    "sn",       "sn/0001.txt", "sn/0006.png", "eph.csv",        "new/a.png",
    "-",        "/dev/full",   "/dev/null",   "sn/../keys.txt", "folder/x.csv"};
constexpr std::size_t kPathCount = sizeof kPaths / sizeof kPaths[0];

// The answers of a short selection that reads ONESAT.DAT.
constexpr const char* kKeys = " n\n6,15,1995\n23,50,0\n0\n10\n10\n2\nonesat.dat\nn\n51\n119\n n\n";
constexpr const char* kElements =
    "aspect\n1.3333333333333333\ncount\n1\ncolour\n14\na\n6796\ne\n0.0005\ni\n51.64\n"
    "w\n90\nraan\n120\nnu\n0\n";

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void MakeTree(const fs::path& root) {
  std::ofstream(root / "keys.txt", std::ios::binary) << kKeys;
  std::ofstream(root / "ONESAT.DAT", std::ios::binary) << kElements;
  fs::create_symlink("keys.txt", root / "keys-link");
  fs::create_symlink("ONESAT.DAT", root / "sat-link");
  fs::create_directory(root / "folder");
  fs::create_directory(root / "sn");
  std::ofstream(root / "sn" / "0001.txt", std::ios::binary) << kKeys;  // the user's
}

[[noreturn]] void Broken(const std::string& what, const std::vector<std::string>& arguments,
                         const std::string& err) {
  std::fprintf(stderr, "output_paths_fuzzer: %s\n  arguments:", what.c_str());
  for (const std::string& a : arguments) std::fprintf(stderr, " '%s'", a.c_str());
  std::fprintf(stderr, "\n  standard error:\n%s\n", err.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  char pattern[] = "/tmp/orbigon-outputs-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 0;
  const fs::path root = pattern;
  MakeTree(root);

  // Byte k picks option k's path (or leaves the option out); --keys is always given, so
  // that the dialogue always reaches the elements file.
  std::vector<std::string> arguments{"--headless"};
  const std::size_t keys = data[0] % 4;
  const char* const keyPaths[] = {"keys.txt", "keys-link", "-", "sn/0001.txt"};
  arguments.push_back(std::string("--keys=") + keyPaths[keys]);
  const char* const options[] = {"--ephemeris=", "--picture=", "--snapshots="};
  for (std::size_t k = 0; k < 3; ++k) {
    const std::uint8_t pick = data[k + 1];
    if (pick % 3 == 0) continue;
    arguments.push_back(std::string(options[k]) + kPaths[pick % kPathCount]);
  }

  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(root.c_str()) != 0) ::_exit(120);
    const int in = ::open("keys.txt", O_RDONLY);
    const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int out = ::open("/dev/null", O_WRONLY);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::alarm(60);  // a hang is killed by SIGALRM, which the program does not catch
    std::vector<char*> argv{const_cast<char*>(ORBIGON_BINARY)};
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(ORBIGON_BINARY, argv.data());
    ::_exit(121);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  const std::string err = Read(root / "stderr.txt");

  if (!WIFEXITED(status))
    Broken("ended by signal " + std::to_string(WTERMSIG(status)), arguments, err);
  const int code = WEXITSTATUS(status);
  if (code != 0 && code != 1 && code != 3 && code != 64) {
    Broken("status " + std::to_string(code), arguments, err);
  }
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("orbigon: ")) Broken("a line of standard error: " + line, arguments, err);
  }
  if (Read(root / "ONESAT.DAT") != kElements) Broken("the elements file changed", arguments, err);
  if (keys != 3 && Read(root / "keys.txt") != kKeys)
    Broken("the key script changed", arguments, err);
  if (Read(root / "sn" / "0001.txt") != kKeys)
    Broken("the user's file in sn changed", arguments, err);
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().filename().string().find(".partial-") != std::string::npos) {
      Broken("a temporary file was left: " + entry.path().string(), arguments, err);
    }
  }
  fs::remove_all(root);
  return 0;
}
