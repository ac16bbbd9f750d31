// What starts an early sync run besides the timers: the application becoming active again, and
// the network becoming reachable (where the platform offers a reachability backend).
#pragma once

class QObject;

namespace kelvora {

class SyncLoop;

// Each connects for as long as `context` lives.
void watchApplicationState(SyncLoop& loop, QObject* context);
// Loads the reachability backend (a plugin and the desktop's network service), which takes a
// while: the window does it once its first screen is up. Without a backend nothing is watched.
void watchNetworkReachability(SyncLoop& loop, QObject* context);

}  // namespace kelvora
