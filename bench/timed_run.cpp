#include "timed_run.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>

extern char** environ;

namespace orbigon::bench {

std::optional<double> TimeRun(const std::vector<std::string>& arguments,
                              const std::filesystem::path& directory, int* exitStatus,
                              double* processorSeconds) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(directory);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  int status = 0;
  rusage usage{};
  if (failed == 0) wait4(pid, &status, 0, &usage);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  std::filesystem::current_path(here);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0 || !WIFEXITED(status)) return std::nullopt;
  if (exitStatus != nullptr) *exitStatus = WEXITSTATUS(status);
  if (processorSeconds != nullptr) {
    const auto of = [](const timeval& t) {
      return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    *processorSeconds = of(usage.ru_utime) + of(usage.ru_stime);
  }
  return seconds.count();
}

}  // namespace orbigon::bench
