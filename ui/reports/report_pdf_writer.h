// Paints laid-out report pages into an A4 PDF file with the embedded report fonts.
#pragma once

#include "ui/reports/report_page.h"

#include <QByteArray>

#include <vector>

namespace kelvora {

// title goes into the document information, where viewers show it in place of the file name.
QByteArray writeReportPdf(const std::vector<ReportPage>& pages, const QString& title = {});

}  // namespace kelvora
