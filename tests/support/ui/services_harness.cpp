#include "support/ui/services_harness.h"

#include "data/store/local_record_store.h"
#include "data/sync/account_api.h"
#include "support/memory_record_store.h"
#include "devserver/reference_server.h"
#include "support/await_call.h"

namespace kelvora::test {

void ScriptedConfirmer::ask(const ConfirmOptions& options, QObject*, std::function<void(bool)> answer) {
  asked.push_back(options);
  answer(nextAnswer);
}

ServicesHarness::ServicesHarness() {
  AppServices::Options options;
  auto manual = std::make_unique<ManualClock>();
  clock = manual.get();
  options.clock = std::move(manual);
  options.store = std::make_unique<LocalRecordStore>(storage);
  auto scripted = std::make_unique<ScriptedConfirmer>();
  confirmer = scripted.get();
  options.confirmer = std::move(scripted);
  services = std::make_unique<AppServices>(&host, storage, std::move(options));
  bool started = false;
  services->start([&] { started = true; });
  waitFor([&] { return started; });
}

ServicesHarness::~ServicesHarness() = default;

bool ServicesHarness::login(const ReferenceServer& server, const QString& user, const QString& password) {
  auto session = awaitCall<ApiResult<Session>>([&](auto done) {
    apiLogin(services->http(), QString::fromStdString(server.baseUrl()), user, password, done);
  });
  if (!session.ok()) return false;
  services->session().setSession(session.value());
  return true;
}

bool ServicesHarness::advanceAndSettle(std::int64_t ms) {
  clock->advance(ms);
  return waitFor([&] { return !services->syncLoop().isRunning() && services->queue().isIdle(); });
}

}  // namespace kelvora::test
