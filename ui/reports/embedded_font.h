// The fonts compiled into the program (":/kelvora/fonts/<file>"), for the screens and the reports.
#pragma once

#include <QByteArray>
#include <QString>

namespace kelvora {

// The font file's bytes, or empty when the program holds no such font. The fonts are stored
// uncompressed, so these are the program's own bytes, not a copy: registering a face then costs
// neither the time nor the memory of one.
QByteArray embeddedFont(const QString& fileName);

}  // namespace kelvora
