// The small button at the bottom left that shows the sync status and starts a run when clicked.
#pragma once

#include "data/sync/sync_status.h"
#include "ui/texts/translate.h"

#include <QPushButton>

namespace kelvora {

class AppServices;

// The first label that applies: syncing, offline, failed, waiting to upload, synced at a time
// (hours and minutes of the local time), else "sync now".
QString syncStatusLabel(const SyncStatus& status, const Translate& t);

// The tip of a failed run: the address's fault when the site's address was refused, else that the
// last sync failed, with the server's or the store's words as detail.
QString syncErrorTip(const SyncStatus& status, const Translate& t);

class SyncStatusButton : public QPushButton {
  Q_OBJECT
 public:
  SyncStatusButton(AppServices& services, QWidget* parent = nullptr);

 private:
  void render();

  AppServices& m_services;
};

}  // namespace kelvora
