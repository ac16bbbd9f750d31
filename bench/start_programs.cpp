/*
 * Runs other programs for the benchmarks and gathers what they report. The number of the private
 * display and a profile folder become variable changes in profileEnvironment, environmentWith lays
 * these over the environment of this process, and runProgram starts a program with the result.
 * numberAfter then picks single figures out of the collected output. The display object must
 * outlive the programs shown on it, as its destructor stops the server. residentKb stands apart
 * and reads the memory of the calling process.
 */
#include "start_programs.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace kelvora::bench {

namespace {

// This clock does not jump when the system time is set, and other processes on the machine read
// the same one, so a child's reading can be compared with startedNs.
long long monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The pointers lead into the given strings, which must stay alive and unchanged until the spawn.
// The null at the end marks the end of the list for exec.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> list;
  for (std::string& s : strings) list.push_back(s.data());
  list.push_back(nullptr);
  return list;
}

// Ends only when every write end of the pipe is closed, or on an error other than an interrupted
// read; what was read until then is returned.
std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      text.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      return text;
    }
  }
}

}  // namespace

PrivateDisplay::PrivateDisplay() {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw std::runtime_error("no pipe for Xvfb");
  fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC);
  // Xvfb gets the write end by its number, so that descriptor stays inheritable while the read end
  // is closed on exec.
  std::vector<std::string> arguments = {"Xvfb", "-displayfd", std::to_string(pipeFds[1]),
                                        "-screen", "0", "1366x768x24", "-nolisten", "tcp"};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  std::vector<char*> argv = pointers(arguments);
  const int failed = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Without closing our own write end, readAll would never see the end of the pipe.
  close(pipeFds[1]);
  if (failed == 0) {
    m_pid = pid;
    // Xvfb writes its display number once it accepts connections.
    std::string number = readAll(pipeFds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    // An empty answer means that Xvfb ended without a display. m_pid is set all the same, so the
    // destructor still collects the process.
    if (!number.empty()) m_display = ":" + number;
  }
  close(pipeFds[0]);
}

PrivateDisplay::~PrivateDisplay() {
  // This also guards the kill below: a pid of -1 would signal every process this user may signal.
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  int status = 0;
  waitpid(m_pid, &status, 0);
}

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kelvora-bench-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so the pattern holds the real path afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder");
  m_path = pattern;
}

ScratchFolder::~ScratchFolder() {
  // With an error code remove_all reports a failed removal there instead of throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

std::vector<std::string> environmentWith(const std::map<std::string, std::string>& changes) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    // Inherited entries of a changed name are dropped first, so a new value never stands beside
    // the old one and an empty value amounts to removal.
    if (!changes.count(name)) environment.push_back(text);
  }
  for (const auto& [name, value] : changes) {
    if (!value.empty()) environment.push_back(name + "=" + value);
  }
  return environment;
}

std::map<std::string, std::string> profileEnvironment(const PrivateDisplay& display,
                                                      const std::string& profile) {
  std::map<std::string, std::string> changes;
  for (const char* folder : {"config", "data", "cache", "state"}) {
    std::filesystem::create_directories(profile + "/" + folder);
  }
  changes["XDG_CONFIG_HOME"] = profile + "/config";
  changes["XDG_DATA_HOME"] = profile + "/data";
  changes["XDG_CACHE_HOME"] = profile + "/cache";
  changes["XDG_STATE_HOME"] = profile + "/state";
  if (!display.display().empty()) {
    changes["DISPLAY"] = display.display();
    changes["QT_QPA_PLATFORM"] = "xcb";
    // The empty value makes environmentWith remove the variable.
    changes["WAYLAND_DISPLAY"] = "";
  } else {
    changes["QT_QPA_PLATFORM"] = "offscreen";
  }
  return changes;
}

ProgramRun runProgram(const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment, bool keepErrors) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw std::runtime_error("no pipe for the program");
  fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  if (!keepErrors) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  std::vector<std::string> argumentsCopy = arguments;
  std::vector<std::string> environmentCopy = environment;
  std::vector<char*> argv = pointers(argumentsCopy);
  std::vector<char*> envp = pointers(environmentCopy);
  ProgramRun run;
  pid_t pid = -1;
  run.startedNs = monotonicNs();
  // Unlike posix_spawnp above, this takes argv[0] as a path and does not search PATH.
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (failed != 0) {
    close(pipeFds[0]);
    throw std::runtime_error("could not start " + arguments.front() + ": " + std::strerror(failed));
  }
  // Output is read before the wait, because a program that fills the pipe would block and never
  // end.
  run.output = readAll(pipeFds[0]);
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The key must open the line and be followed by one space: with key "frame", the line "frame 12"
// gives 12 and "frames 12" is passed over. A match without a readable number does not end the
// search.
long long numberAfter(const std::string& text, const std::string& key) {
  const std::string prefix = key + " ";
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    if (text.compare(at, prefix.size(), prefix) == 0) {
      long long value = -1;
      const char* first = text.data() + at + prefix.size();
      if (std::from_chars(first, text.data() + end, value).ec == std::errc()) return value;
    }
    at = end + 1;
  }
  return -1;
}

long long residentKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    std::size_t at = prefix.size();
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    long long kb = -1;
    // For "VmRSS:   5120 kB" parsing stops at the space before the unit and gives 5120.
    std::from_chars(line.data() + at, line.data() + line.size(), kb);
    return kb;
  }
  return -1;
}

}  // namespace kelvora::bench
