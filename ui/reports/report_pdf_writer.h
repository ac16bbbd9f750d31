// Paints laid-out report pages into an A4 PDF file with the embedded report fonts.
#pragma once

#include "ui/reports/report_page.h"

#include <QByteArray>

#include <vector>

namespace kelvora {

QByteArray writeReportPdf(const std::vector<ReportPage>& pages);

}  // namespace kelvora
