// Gives the test process configuration, data, cache and state folders of its own in a fresh
// temporary folder, before anything reads the environment, so that nothing a test runs (a file
// dialog's history, settings, a store) lands in the user's real folders. Removed at the end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include <stdlib.h>

namespace kelvora::test {

class OwnUserFolders {
 public:
  OwnUserFolders() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvora-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder for the test");
    m_root = pattern;
    for (const auto& [variable, name] : {std::pair{"XDG_CONFIG_HOME", "config"},
                                         std::pair{"XDG_DATA_HOME", "data"},
                                         std::pair{"XDG_CACHE_HOME", "cache"},
                                         std::pair{"XDG_STATE_HOME", "state"}}) {
      const std::filesystem::path folder = m_root / name;
      std::filesystem::create_directory(folder);
      setenv(variable, folder.c_str(), 1);
    }
  }
  ~OwnUserFolders() {
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }
  OwnUserFolders(const OwnUserFolders&) = delete;
  OwnUserFolders& operator=(const OwnUserFolders&) = delete;

 private:
  std::filesystem::path m_root;
};

}  // namespace kelvora::test
