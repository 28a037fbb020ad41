// Any bytes as the elements file of a whole short selection, answered by a fixed script:
// the hostile elements are propagated and drawn, or refused through the fatal path.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/dialogue.hpp"
#include "app/program.hpp"
#include "file_fuzzing.hpp"
#include "platform/program_end.hpp"
#include "support/scripted_host.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orbigon;
  const fuzz::InputFile input("SELECTION.DAT", data, size);
  const std::string& path = input.path();
  testing::ScriptedHost host;
  // Title, no world map, epoch, half an hour in ten-minute steps, zoom, the file, no single
  // step, the viewpoint, then no other selection.
  host.Type(" ");
  for (const char* answer : {"n", "6,15,1995", "23,50,0", "0", "30", "10", "2"}) {
    host.TypeLine(answer);
  }
  host.TypeLine(path);
  for (const char* answer : {"n", "35", "20"}) host.TypeLine(answer);
  host.Type(" ");
  host.TypeLine("n");

  platform::Machine machine(host);
  try {
    app::StartUp(machine, app::RunOptions{}, app::RunOutputs{});
    std::abort();  // StartUp ends the program; it never returns
  } catch (const platform::ProgramEnd& end) {
    if (end.status != platform::kExitNormal && end.status != platform::kExitFatal &&
        end.status != platform::kExitScriptExhausted) {
      std::abort();
    }
  }
  return 0;
}
