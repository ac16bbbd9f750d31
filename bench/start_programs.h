// What the start and memory benchmarks share: a private X server to show real windows on, and
// programs started with a fresh profile of their own.
#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <string>
#include <vector>

namespace kelvora::bench {

// An Xvfb of the benchmark's own, on a display number it picks itself; stopped on destruction.
// Without Xvfb on the PATH, display() is empty and the programs use the platform they are given.
class PrivateDisplay {
 public:
  PrivateDisplay();
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  // ":<number>", or empty without a server.
  const std::string& display() const { return m_display; }

 private:
  int m_pid = -1;
  std::string m_display;
};

// A folder below the temporary folder, removed with everything in it on destruction.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};

// The environment of this process with the given variables set (an empty value removes one).
std::vector<std::string> environmentWith(const std::map<std::string, std::string>& changes);

// The variables that give a program the display (an X server when there is one, else Qt's
// offscreen platform) and a profile below `profile`, as the XDG folders ./run.sh sets.
std::map<std::string, std::string> profileEnvironment(const PrivateDisplay& display,
                                                      const std::string& profile);

struct ProgramRun {
  long long startedNs = 0;  // CLOCK_MONOTONIC just before the process was made
  std::string output;       // its standard output
  int status = -1;          // the exit status, or -1 when it did not end normally
};

// Starts the program, collects its standard output until it ends and waits for it; the
// standard error goes to /dev/null unless `keepErrors`.
ProgramRun runProgram(const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment, bool keepErrors = false);

// The number after `key` and a space on a line of `text`, or -1.
long long numberAfter(const std::string& text, const std::string& key);

// The current process's VmRSS or VmHWM from /proc/self/status, in kB.
long long residentKb(const char* field);

}  // namespace kelvora::bench
