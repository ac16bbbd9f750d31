// Test main for widget tests: a QApplication on the offscreen platform.
#include "support/mains/own_user_folders.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  const kelvora::test::OwnUserFolders folders;  // before Qt reads the environment
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
