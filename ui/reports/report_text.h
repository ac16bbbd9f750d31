// Texts on report pages: printable forms, fitting to a width, the text function, the time stamp.
#pragma once

#include "ui/reports/report_style.h"
#include "ui/texts/text_key.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace kelvora {

// The text function of one language: the catalogue text of a key with its {name} placeholders
// filled from params. The catalogue's own function plugs in here.
using ReportTranslate = std::function<QString(const char* key, const QVariantMap& params)>;

// A text of the catalogue by key with named values, through the report text function.
QString reportText(const ReportTranslate& t, TextKey key, const QVariantMap& params = {});
// The same for a key known only at run time (built from a stored value).
QString reportTextOf(const ReportTranslate& t, const char* key, const QVariantMap& params = {});

// The minus sign, en and em dashes become "-", the right arrow ">", curly single quotes "'".
QString pdfText(const QString& text);

// The text through pdfText, cut so that it fits maxWidth mm in the font: when too wide, letters
// come off the end until the rest and an ellipsis fit, and the result ends in "...".
QString fitText(const QString& text, double maxWidth, const ReportFont& font);

// "en" when the text function speaks English, else "af": the language of species names and
// section labels on reports.
QString reportLanguage(const ReportTranslate& t);

// Date and time as the footer prints them, the same in every language: "06 Dec 2026, 09:05".
QString footerTimestamp(const QDateTime& time);

}  // namespace kelvora
