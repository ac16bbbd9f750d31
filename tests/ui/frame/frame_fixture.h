// The frame over the run's services, with the reference server on 127.0.0.1 holding one scorer.
#pragma once

#include "support/memory_record_store.h"
#include "devserver/reference_server.h"
#include "support/ui/services_harness.h"
#include "ui/frame/app_frame.h"
#include "ui/frame/login_screen.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace kelvora::test {

class FrameFixture : public ::testing::Test {
 protected:
  FrameFixture() {
    server.addUser("scorer", "demo-scorer", "Sam Scorer", Role::Scorer);
    frame = std::make_unique<AppFrame>(*services);
    frame->resize(1024, 700);
    frame->show();
  }

  QString serverAddress() const { return QString::fromStdString(server.baseUrl()); }

  LoginScreen& login() {
    LoginScreen* screen = frame->loginScreen();
    if (!screen) throw std::logic_error("the login screen is not shown");
    return *screen;
  }

  // Types into the login form as a user does: the address in the folded field, then the names,
  // and Enter in the password field.
  void typeLogin(const QString& site, const QString& user, const QString& password) {
    LoginScreen& screen = login();
    if (!screen.siteField()->isVisible()) QTest::mouseClick(screen.siteSummary(), Qt::LeftButton);
    screen.siteField()->clear();
    QTest::keyClicks(screen.siteField(), site);
    QTest::keyClicks(screen.usernameField(), user);
    QTest::keyClicks(screen.passwordField(), password);
    QTest::keyClick(screen.passwordField(), Qt::Key_Return);
  }

  // A login through the form; true once the main view shows.
  bool logInAsScorer() {
    typeLogin(serverAddress(), QStringLiteral("scorer"), QStringLiteral("demo-scorer"));
    return waitFor([&] { return frame->loginScreen() == nullptr; });
  }

  ReferenceServer server;
  ServicesHarness services;
  std::unique_ptr<AppFrame> frame;
};

}  // namespace kelvora::test
