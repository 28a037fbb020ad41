// A program started by itself and timed from outside, as a user's shell would start it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orbigon::bench {

// Seconds from starting `arguments` (the program's path first; standard input, output and
// error on /dev/null) in `directory` to its end, its exit status in `exitStatus` and the
// processor seconds it took (user and system) in `processorSeconds` when given; nullopt
// when it could not be started or did not exit by itself.
std::optional<double> TimeRun(const std::vector<std::string>& arguments,
                              const std::filesystem::path& directory, int* exitStatus = nullptr,
                              double* processorSeconds = nullptr);

}  // namespace orbigon::bench
