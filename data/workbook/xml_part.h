// Guarded reading of one XML part of a workbook package.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

namespace kelvora {

// Steps through a part and throws WorkbookError(Damaged) on malformed XML, on any document type
// declaration (workbook parts never hold one, and it is where entity tricks live) and on entity
// references the parser could not resolve.
class XmlPart {
 public:
  XmlPart(const QByteArray& data, QString partName);

  // Moves to the root element and returns its local name.
  QStringView readRoot();
  // Moves to the next start element inside the element at `depth`; false at that element's end.
  bool nextChildOf(int depth);
  // The text of the current element, which must hold no elements.
  QString text();
  void skipElement();

  int depth() const { return m_depth; }
  QStringView name() const { return m_reader.name(); }
  QStringView attribute(QStringView localName) const;
  // The value of the first attribute with this local name in any non-empty namespace.
  QStringView namespacedAttribute(QStringView localName) const;
  const QString& partName() const { return m_partName; }

  // detail: the XML reader's own words, when it is the one that failed.
  [[noreturn]] void fail(const std::string& problem, const QString& detail = {}) const;

 private:
  QXmlStreamReader::TokenType step();
  void check();

  QXmlStreamReader m_reader;
  QString m_partName;
  int m_depth = 0;  // the depth of the current start element, the root being 1
};

// The text of a string item (<si> or <is>): its own <t>, or its runs' texts joined; phonetic
// runs are left out. The reader stands on the item's start element.
QString readStringItem(XmlPart& part);

// Undoes the _xHHHH_ escapes that spreadsheet strings use for characters XML cannot carry.
QString decodeEscapes(const QString& text);

}  // namespace kelvora
