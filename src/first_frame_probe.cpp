#include "src/first_frame_probe.h"

#include <QtGlobal>

#include <charconv>
#include <ctime>
#include <string>
#include <unistd.h>

namespace kelvora {

bool firstFrameProbeWanted() { return qEnvironmentVariableIsSet(kFirstFrameProbeVariable); }

void reportFirstFrame() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long nanoseconds = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, nanoseconds).ptr;
  const std::string line = "first-frame " + std::string(digits, end) + "\n";
  // One write, then the end: the benchmark reads the line and waits for nothing else.
  [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, line.data(), line.size());
  _exit(0);
}

}  // namespace kelvora
