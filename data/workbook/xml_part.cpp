/*
 * Walks an XML part forward only, one token at a time, with a depth count that tells readers where
 * they stand. Tokens come through step(), which updates m_depth and turns bad input into a
 * WorkbookError; the other moving methods loop over it. A caller reads the root first, then keeps
 * depth() and passes it to nextChildOf() until that returns false, taking each child with text(),
 * skipElement() or a nested loop. readStringItem() works this way and hands the joined text to
 * decodeEscapes().
 */
#include "data/workbook/xml_part.h"

#include "data/workbook/workbook.h"

#include <cstring>
#include <string>

namespace kelvora {

namespace {

// Workbook elements carry a few dozen attributes at most; the XML reader checks each new
// attribute against all earlier ones of its element, so an element with very many would take it
// hours to read.
constexpr int kMaxAttributesPerElement = 64;

// Whether some start tag holds more attributes than the limit, counted as the = signs outside
// quoted values between a tag's name and its end.
bool hasCrowdedElement(const QByteArray& data) {
  const char* p = data.constData();
  const char* const end = p + data.size();
  while (p < end) {
    p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
    if (p == nullptr || ++p == end) return false;
    // Markup that opens with one of these is no start tag, so the search goes on from here to the
    // next '<'.
    if (*p == '!' || *p == '?' || *p == '/') continue;
    int equals = 0;
    char quote = 0;
    for (; p < end; ++p) {
      if (quote != 0) {
        // Only the quote that opened a value closes it: in a="x='1'" the inner = is skipped and
        // the count is 1.
        if (*p == quote) quote = 0;
      } else if (*p == '"' || *p == '\'') {
        quote = *p;
      } else if (*p == '=') {
        // The 64th sign still passes; the 65th rejects the part.
        if (++equals > kMaxAttributesPerElement) return true;
      } else if (*p == '>' || *p == '<') {
        // p stays on this character, so a '<' is found again by the next search and starts a count
        // of its own.
        break;
      }
    }
  }
  return false;
}

}  // namespace

XmlPart::XmlPart(const QByteArray& data, QString partName)
    : m_reader(data), m_partName(std::move(partName)) {
  // attribute() and namespacedAttribute() need this to tell id from a prefixed r:id.
  m_reader.setNamespaceProcessing(true);
  if (hasCrowdedElement(data)) fail("holds an element with too many attributes");
}

void XmlPart::fail(const std::string& problem, const QString& detail) const {
  throw WorkbookError(
      WorkbookError::Kind::Damaged,
      "The workbook is damaged: its part " + m_partName.toStdString() + " " + problem + ".",
      m_partName, detail);
}

void XmlPart::check() {
  if (m_reader.hasError()) {
    fail("is not valid XML (line " + std::to_string(m_reader.lineNumber()) + ": " +
             m_reader.errorString().toStdString() + ")",
         m_reader.errorString());
  }
}

QXmlStreamReader::TokenType XmlPart::step() {
  const auto token = m_reader.readNext();
  switch (token) {
    case QXmlStreamReader::DTD:
      fail("holds a document type declaration");
    case QXmlStreamReader::EntityReference:
      fail("refers to an undeclared entity");
    case QXmlStreamReader::Invalid:
      // check() throws with the parser's message and line if it has an error; the next line covers
      // the case where it has none. fail() never returns, so these cases cannot fall through.
      check();
      fail("ends unexpectedly");
    case QXmlStreamReader::StartElement:
      ++m_depth;
      break;
    case QXmlStreamReader::EndElement:
      // After an end tag m_depth is already the parent's depth, which the loops below rely on.
      --m_depth;
      break;
    default:
      break;
  }
  return token;
}

QStringView XmlPart::readRoot() {
  for (;;) {
    const auto token = step();
    if (token == QXmlStreamReader::StartElement) return m_reader.name();
    if (token == QXmlStreamReader::EndDocument) fail("is empty");
  }
}

bool XmlPart::nextChildOf(int depth) {
  for (;;) {
    const auto token = step();
    if (token == QXmlStreamReader::StartElement) {
      // With depth 2, a start tag at 3 is a child, and only the end tag that brings m_depth down
      // to 1 closes the element itself.
      if (m_depth == depth + 1) return true;
      // A deeper element means the caller left a child unread: skip it.
      skipElement();
    } else if (token == QXmlStreamReader::EndElement && m_depth < depth) {
      return false;
    } else if (token == QXmlStreamReader::EndDocument) {
      fail("ends unexpectedly");
    }
  }
}

QString XmlPart::text() {
  QString result;
  for (;;) {
    const auto token = step();
    if (token == QXmlStreamReader::Characters) {
      result += m_reader.text();
    } else if (token == QXmlStreamReader::EndElement) {
      return result;
    } else if (token == QXmlStreamReader::StartElement) {
      fail("holds an element where text belongs");
    } else if (token == QXmlStreamReader::EndDocument) {
      fail("ends unexpectedly");
    }
  }
}

// Must be called while the element's start tag is current. Its own end tag drops m_depth below the
// saved value and ends the loop, so nested elements go with it.
void XmlPart::skipElement() {
  const int depth = m_depth;
  while (m_depth >= depth) {
    if (step() == QXmlStreamReader::EndDocument) fail("ends unexpectedly");
  }
}

QStringView XmlPart::attribute(QStringView localName) const {
  for (const auto& attribute : m_reader.attributes()) {
    if (attribute.namespaceUri().isEmpty() && attribute.name() == localName)
      return attribute.value();
  }
  // An absent attribute gives a null view, which isEmpty() does not tell from an empty value.
  return {};
}

QStringView XmlPart::namespacedAttribute(QStringView localName) const {
  for (const auto& attribute : m_reader.attributes()) {
    if (!attribute.namespaceUri().isEmpty() && attribute.name() == localName)
      return attribute.value();
  }
  return {};
}

QString readStringItem(XmlPart& part) {
  const int item = part.depth();
  QString result;
  while (part.nextChildOf(item)) {
    if (part.name() == u"t") {
      result += part.text();
    } else if (part.name() == u"r") {
      const int run = part.depth();
      while (part.nextChildOf(run)) {
        if (part.name() == u"t") {
          result += part.text();
        } else {
          part.skipElement();
        }
      }
    } else {
      part.skipElement();  // rPh (phonetic runs), phoneticPr
    }
  }
  // Escapes are decoded once, after joining: runs "Ab" and "_x0041_" give "AbA".
  return decodeEscapes(result);
}

namespace {

int hexValue(QChar c) {
  if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
  if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
  return -1;
}

}  // namespace

QString decodeEscapes(const QString& text) {
  if (!text.contains(u"_x")) return text;
  QString result;
  result.reserve(text.size());
  qsizetype i = 0;
  while (i < text.size()) {
    // An escape takes seven characters, i to i + 6, so the last index is checked before any is
    // read.
    if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
      int code = 0;
      bool ok = true;
      for (qsizetype k = i + 2; k < i + 6; ++k) {
        const int digit = hexValue(text[k]);
        // A bad digit adds -1 to code, but ok then stays false and the code is dropped.
        ok = ok && digit >= 0;
        code = code * 16 + digit;
      }
      if (ok) {
        result += QChar(static_cast<char16_t>(code));
        // Decoded output is not scanned again: "_x005F_x000D_" yields "_" from its first seven
        // characters, then "x000D_" is copied as it stands, leaving a literal "_x000D_".
        i += 7;
        continue;
      }
    }
    result += text[i];
    ++i;
  }
  return result;
}

}  // namespace kelvora
