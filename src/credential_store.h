// The protected credential store of the operating system (the Secret Service on Linux, the
// keychain on macOS) through qtkeychain; never a plain-file fallback.
#pragma once

#include "data/host/host.h"

#include <QObject>
#include <QString>

#include <optional>

namespace kelvora {

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  // nullopt when the entry was never written.
  virtual void read(const QString& entry, HostCallback<std::optional<QString>> done) = 0;
  virtual void write(const QString& entry, const QString& secret, HostCallback<HostDone> done) = 0;
  // Succeeds when the entry does not exist.
  virtual void remove(const QString& entry, HostCallback<HostDone> done) = 0;
};

class KeychainCredentialStore : public QObject, public CredentialStore {
 public:
  // service keys the program's entries in the store (the application's identifier).
  explicit KeychainCredentialStore(QString service, QObject* parent = nullptr);
  void setService(const QString& service) { m_service = service; }

  void read(const QString& entry, HostCallback<std::optional<QString>> done) override;
  void write(const QString& entry, const QString& secret, HostCallback<HostDone> done) override;
  void remove(const QString& entry, HostCallback<HostDone> done) override;

 private:
  QString m_service;
};

}  // namespace kelvora
