// Test main for engine suites.  With ZYL_TEST_QT_APP set, a Qt application object exists
// for the whole run, as in the control: QCoreApplication sets the process locale from the
// environment, so the suites also run under the user's number format (LC_ALL).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#ifdef ZYL_TEST_WITH_QT
#include <QCoreApplication>
#endif

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
#ifdef ZYL_TEST_WITH_QT
  std::unique_ptr<QCoreApplication> app;
  if (std::getenv("ZYL_TEST_QT_APP")) app = std::make_unique<QCoreApplication>(argc, argv);
#endif
  return RUN_ALL_TESTS();
}
