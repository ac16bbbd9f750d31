#include "data/host/host.h"

#include <atomic>

namespace kelvora {

namespace {
std::atomic<Host*> g_host{nullptr};
}  // namespace

QString downloadEventName(DownloadEvent::Kind kind) {
  switch (kind) {
    case DownloadEvent::Kind::Started:
      return QStringLiteral("Started");
    case DownloadEvent::Kind::Progress:
      return QStringLiteral("Progress");
    case DownloadEvent::Kind::Finished:
      break;
  }
  return QStringLiteral("Finished");
}

Host* wiredHost() { return g_host.load(); }

bool hasHost() { return g_host.load() != nullptr; }

void wireHost(Host* host) { g_host.store(host); }

ScopedHostWiring::ScopedHostWiring(Host* host) : m_previous(g_host.exchange(host)) {}

ScopedHostWiring::~ScopedHostWiring() { g_host.store(m_previous); }

}  // namespace kelvora
