// The run's services over a fake host, storage in memory and a hand-moved clock, for screen
// tests: questions are answered by the test, and a login goes to a reference server.
#pragma once

#include "data/host/key_value_storage.h"
#include "support/fake_host.h"
#include "support/manual_clock.h"
#include "ui/app/app_services.h"
#include "ui/widgets/confirmer.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace kelvora::test {

class ReferenceServer;

// Answers every question with the answer set beforehand, and keeps what was asked.
class ScriptedConfirmer : public Confirmer {
 public:
  void ask(const ConfirmOptions& options, QObject* context, std::function<void(bool)> answer) override;

  bool nextAnswer = true;
  std::vector<ConfirmOptions> asked;
};

class ServicesHarness {
 public:
  // Builds and starts the services; the clock starts at 2025-04-06T10:00:00.000Z.
  ServicesHarness();
  ~ServicesHarness();

  AppServices& operator*() { return *services; }
  AppServices* operator->() { return services.get(); }

  // Logs in at the server (false when that failed) and sets the session.
  bool login(const ReferenceServer& server, const QString& user, const QString& password);
  // Moves the clock on, then runs the event loop until the sync loop and the write queue rest.
  bool advanceAndSettle(std::int64_t ms);

  MemoryKeyValueStorage storage;
  FakeHost host;
  ManualClock* clock = nullptr;
  ScriptedConfirmer* confirmer = nullptr;
  std::unique_ptr<AppServices> services;
};

}  // namespace kelvora::test
