/*
 * Turns the kind of a download event into its fixed English name; a value outside the enumeration
 * gives Finished.
 */
#include "data/host/host.h"

namespace kelvora {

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

}  // namespace kelvora
