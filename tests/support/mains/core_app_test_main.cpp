// Test main for tests that need Qt's event loop but no widgets.
#include "support/mains/own_user_folders.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  const kelvora::test::OwnUserFolders folders;  // before Qt reads the environment
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
