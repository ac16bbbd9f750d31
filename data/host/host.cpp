#include "data/host/host.h"

#include <atomic>

namespace kelvora {

namespace {
std::atomic<Host*> g_host{nullptr};
}  // namespace

Host* wiredHost() { return g_host.load(); }

bool hasHost() { return g_host.load() != nullptr; }

void wireHost(Host* host) { g_host.store(host); }

ScopedHostWiring::ScopedHostWiring(Host* host) : m_previous(g_host.exchange(host)) {}

ScopedHostWiring::~ScopedHostWiring() { g_host.store(m_previous); }

}  // namespace kelvora
