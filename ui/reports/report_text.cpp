/*
 * Prepares the strings that reports print: looks up texts, swaps in printable characters, cuts to
 * a width and formats the footer's time. A lookup by TextKey turns the key into its name and goes
 * through reportTextOf, so the fallback for an unset text function sits in one place;
 * reportLanguage builds on the same lookup. fitText measures the pdfText form, because that is the
 * form it returns.
 */
#include "ui/reports/report_text.h"

#include "ui/reports/report_fonts.h"
#include "ui/texts/text_catalogue.h"

#include <array>

namespace kelvora {

QString pdfText(const QString& text) {
  QString out = text;
  for (QChar& c : out) {
    switch (c.unicode()) {
      case 0x2212:  // minus sign
      case 0x2013:  // en dash
      case 0x2014:  // em dash
        c = u'-';
        break;
      case 0x2192:  // right arrow
        c = u'>';
        break;
      case 0x2018:
      case 0x2019:
        c = u'\'';
        break;
      default:
        break;
    }
  }
  return out;
}

QString fitText(const QString& text, double maxWidth, const ReportFont& font) {
  QString s = pdfText(text);
  double width = textWidth(s, font);
  if (width <= maxWidth) return s;
  const double ellipsis = textWidth(u"\u2026", font);
  while (s.size() > 1 && width + ellipsis > maxWidth) {
    // Take off the last code point, both halves of a surrogate pair together.
    const qsizetype cut = s.size() >= 2 && s.back().isLowSurrogate() &&
                                  s[s.size() - 2].isHighSurrogate()
                              ? 2
                              : 1;
    if (s.size() - cut < 1) break;
    // Only the removed part is measured and its width subtracted, so a long text is not measured
    // afresh at every step.
    width -= textWidth(QStringView(s).right(cut), font);
    s.chop(cut);
  }
  while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
  return s + QStringLiteral("...");
}

QString reportLanguage(const ReportTranslate& t) {
  // An unset text function gives "af" without any lookup.
  return t && reportText(t, TextKey::langCode) == QStringLiteral("en") ? QStringLiteral("en")
                                                         : QStringLiteral("af");
}

QString footerTimestamp(const QDateTime& time) {
  static const std::array<const char16_t*, 12> months = {u"Jan", u"Feb", u"Mar", u"Apr",
                                                          u"May", u"Jun", u"Jul", u"Aug",
                                                          u"Sep", u"Oct", u"Nov", u"Dec"};
  // An invalid date has month 0, which the month lookup below would turn into an index before the
  // table's start.
  if (!time.isValid()) return {};
  const QDate d = time.date();
  const QTime t = time.time();
  auto two = [](int n) { return QString::number(n).rightJustified(2, u'0'); };
  return two(d.day()) + u' ' + QString::fromUtf16(months[size_t(d.month() - 1)]) + u' ' +
         QString::number(d.year()) + QStringLiteral(", ") + two(t.hour()) + u':' + two(t.minute());
}

QString reportText(const ReportTranslate& t, TextKey key, const QVariantMap& params) {
  return reportTextOf(t, textKeyName(key).toUtf8().constData(), params);
}

QString reportTextOf(const ReportTranslate& t, const char* key, const QVariantMap& params) {
  // Without a text function the key itself is printed.
  return t ? t(key, params) : QString::fromUtf8(key);
}

}  // namespace kelvora
