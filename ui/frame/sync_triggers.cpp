/*
 * Passes two Qt signals on to the sync loop, each filtered to the one state that matters. The
 * lambdas hold the loop by reference, so it must live as long as the connections, which end with
 * `context`.
 */
#include "ui/frame/sync_triggers.h"

#include "data/sync/sync_loop.h"

#include <QGuiApplication>
#include <QNetworkInformation>

namespace kelvora {

void watchApplicationState(SyncLoop& loop, QObject* context) {
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, context,
                   [&loop](Qt::ApplicationState state) {
                     if (state == Qt::ApplicationActive) loop.windowFocused();
                   });
}

void watchNetworkReachability(SyncLoop& loop, QObject* context) {
  if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) return;
  QNetworkInformation* network = QNetworkInformation::instance();
  if (!network) return;
  QObject::connect(network, &QNetworkInformation::reachabilityChanged, context,
                   [&loop](QNetworkInformation::Reachability reachability) {
                     // Lesser levels, such as a network that reaches just local hosts, are
                     // ignored.
                     if (reachability == QNetworkInformation::Reachability::Online) {
                       loop.networkOnline();
                     }
                   });
}

}  // namespace kelvora
