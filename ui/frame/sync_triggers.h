// What starts an early sync run besides the timers: the application becoming active again, and
// the network becoming reachable (where the platform offers a reachability backend).
#pragma once

class QObject;

namespace kelvora {

class SyncLoop;

// Connects both for as long as `context` lives. Without a network backend only the first holds.
void watchSyncTriggers(SyncLoop& loop, QObject* context);

}  // namespace kelvora
