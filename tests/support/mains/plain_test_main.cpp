// Test main for tests without Qt's event loop.
#include "support/mains/own_user_folders.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  const kelvora::test::OwnUserFolders folders;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
