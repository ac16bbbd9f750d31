// Shared by the report tests: a small text function, a fixed print time and reading a written PDF
// back.
#pragma once

#include "ui/reports/report_common.h"
#include "ui/reports/report_document.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kelvora::test {

inline ReportTranslate reportTexts(const QString& lang = QStringLiteral("en")) {
  return [lang](const char* key, const QVariantMap& params) {
    const bool en = lang == QStringLiteral("en");
    QString text;
    const QString k = QString::fromUtf8(key);
    if (k == QStringLiteral("langCode")) text = lang;
    if (k == QStringLiteral("pageOf")) {
      text = en ? QStringLiteral("Page {page} of {pages}") : QStringLiteral("Bladsy {page} van {pages}");
    }
    for (auto it = params.begin(); it != params.end(); ++it) {
      text.replace(u'{' + it.key() + u'}', it.value().toString());
    }
    return text.isEmpty() ? k : text;
  };
}

// The catalogue's report texts in each language.
inline ReportTranslate english() { return reportTranslate(Translate(Language::en)); }
inline ReportTranslate afrikaans() { return reportTranslate(Translate(Language::af)); }

// The time every report of the tests is printed at.
inline QDateTime printedAt() { return QDateTime(QDate(2026, 3, 6), QTime(9, 5)); }

inline ReportHeading sampleHeading() {
  return {QStringLiteral("SA Bank Angling Championship 2026"), QStringLiteral("TREVAN bank rules 2026"),
          QStringLiteral("Masters A \u00b7 Premier")};
}

inline QString popplerOutput(const QString& tool, const QStringList& arguments, const QByteArray& pdf) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("report.pdf"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) {
    ADD_FAILURE() << "cannot write the PDF";
    return {};
  }
  file.close();
  QProcess process;
  process.start(tool, QStringList(arguments) << path << (tool == QStringLiteral("pdftotext")
                                                             ? QStringList{QStringLiteral("-")}
                                                             : QStringList{}));
  if (!process.waitForFinished(30000) || process.exitCode() != 0) {
    ADD_FAILURE() << tool.toStdString() << " failed: "
                  << QString::fromUtf8(process.readAllStandardError()).toStdString();
    return {};
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

inline QStringList pageTexts(const ReportDocument& doc, int page) {
  QStringList out;
  for (const PageText* t : doc.pages().at(size_t(page)).texts()) out << t->text;
  return out;
}

// The first text line on a page that reads exactly `text`, or null.
inline const PageText* findText(const ReportDocument& doc, int page, const QString& text) {
  for (const PageText* t : doc.pages().at(size_t(page)).texts()) {
    if (t->text == text) return t;
  }
  return nullptr;
}

// The lowest point any item on the page reaches, in mm.
inline double lowestReach(const ReportPage& page, bool withFooter = false) {
  double lowest = 0;
  for (const PageItem& item : page.items) {
    if (const auto* t = std::get_if<PageText>(&item)) {
      if (withFooter || t->y < ReportDocument::kHeight - 6) lowest = std::max(lowest, t->y);
    } else if (const auto* r = std::get_if<PageRect>(&item)) {
      lowest = std::max(lowest, r->rect.bottom());
    } else if (const auto* l = std::get_if<PageLine>(&item)) {
      lowest = std::max({lowest, l->y1, l->y2});
    }
  }
  return lowest;
}

// A written PDF's text as pdftotext lays it out on the page.
inline QString pdfLayoutText(const QByteArray& pdf) {
  return popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout")}, pdf);
}

// The line of a page that holds `text`, its runs of spaces closed to one; empty when none does.
inline std::string lineWith(const QString& page, const QString& text) {
  for (const QString& line : page.split(u'\n')) {
    if (line.contains(text)) return line.simplified().toStdString();
  }
  return {};
}

}  // namespace kelvora::test
