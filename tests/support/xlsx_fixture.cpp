/*
 * Builds .xlsx workbooks in memory from short cell descriptions, in the variants a reader has to
 * cope with. The cell builders return an XlsxCell, xlsxParts turns sheets of them into named XML
 * parts, and zipArchive packs the parts. Styles and shared strings are gathered while the sheets
 * are written, so the sheets must come before those two parts. A test that wants an unusual file
 * can call xlsxParts, change the list with setPart and then pack it; buildXlsx does the two steps
 * in one.
 */
#include "support/xlsx_fixture.h"

#include "core/model/json.h"
#include "data/workbook/cell_address.h"

#include <QRegularExpression>

#include <zip.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <stdexcept>

namespace kelvora {

// GoogleTest finds PrintTo by argument-dependent lookup, so it stands in kelvora, not in the test
// namespace. Naming the kind keeps number 1 and text "1" apart in a failure message. Print needs
// an overload that accepts each alternative of CellValue.
void PrintTo(const CellValue& value, std::ostream* out) {
  struct Print {
    std::ostream* out;
    void operator()(std::monostate) const { *out << "(empty)"; }
    void operator()(double number) const { *out << "number " << formatJsNumber(number); }
    void operator()(const QString& text) const { *out << "text \"" << text.toStdString() << '"'; }
    void operator()(bool flag) const { *out << (flag ? "true" : "false"); }
    void operator()(const CellDate& date) const { *out << "date " << date.iso.toStdString(); }
  };
  std::visit(Print{out}, value);
}

}  // namespace kelvora

namespace kelvora::test {

namespace {

// Escapes the double quote as well as <, > and &, so the result fits both element text and quoted
// attributes.
QString escaped(const QString& text) { return text.toHtmlEscaped(); }

QString numberText(double value) { return QString::fromStdString(formatJsNumber(value)); }

// xml:space="preserve" tells a reader to keep blanks at the ends of the text.
QString tElement(const QString& text) {
  return QStringLiteral("<t xml:space=\"preserve\">") + escaped(text) + QStringLiteral("</t>");
}

// The inside of <si> or <is>.
QString stringItem(const QStringList& runs, const QString& phonetic) {
  // One run gives a bare <t>; otherwise each run gets its own <r> with formatting, which a reader
  // has to join: "Ab" and "cd" read as "Abcd". The phonetic hint has a <t> of its own that is not
  // part of the cell's text.
  QString xml;
  if (runs.size() == 1) {
    xml = tElement(runs.front());
  } else {
    for (const auto& run : runs) {
      xml += QStringLiteral("<r><rPr><b/><sz val=\"11\"/></rPr>") + tElement(run) +
             QStringLiteral("</r>");
    }
  }
  if (!phonetic.isEmpty()) {
    xml +=
        QStringLiteral("<rPh sb=\"0\" eb=\"1\">") + tElement(phonetic) + QStringLiteral("</rPh>");
    xml += QStringLiteral("<phoneticPr fontId=\"1\"/>");
  }
  return xml;
}

XlsxCell make(const QString& ref, const QString& type, const QString& body) {
  XlsxCell cell;
  cell.ref = ref;
  cell.type = type;
  cell.body = body;
  return cell;
}

// Doesn't escape: callers escape text themselves, while numbers, indexes and 0 or 1 need no
// escaping.
QString vElement(const QString& value) {
  return QStringLiteral("<v>") + value + QStringLiteral("</v>");
}

// Escapes the expression itself, so A1<5 is written as A1&lt;5.
QString fElement(const QString& expression) {
  return QStringLiteral("<f>") + escaped(expression) + QStringLiteral("</f>");
}

// The namespace of the spreadsheet elements, the one bound to r:, and the start of the
// relationship types. The last ends in a slash because the type's name is added straight after it.
struct Namespaces {
  QString main;
  QString relationships;
  QString relationshipTypes;
};

// The Strict and Transitional forms of the format use different namespaces for the same elements.
Namespaces namespacesFor(const XlsxOptions& options) {
  if (options.strict) {
    return {QStringLiteral("http://purl.oclc.org/ooxml/spreadsheetml/main"),
            QStringLiteral("http://purl.oclc.org/ooxml/officeDocument/relationships"),
            QStringLiteral("http://purl.oclc.org/ooxml/officeDocument/relationships/")};
  }
  return {QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main"),
          QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships"),
          QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/")};
}

const QString kXmlHead =
    QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");

// Writes spreadsheet elements with or without the x: prefix.
class Writer {
 public:
  explicit Writer(const XlsxOptions& options)
      : m_prefix(options.prefixedElements ? QStringLiteral("x:") : QString()) {}
  // Attributes must bring their own leading space, as none is put in: " r=\"3\"" on row gives <row
  // r="3">, or <x:row r="3"> with the prefix.
  QString open(const QString& name, const QString& attributes = {}) const {
    return u'<' + m_prefix + name + attributes + u'>';
  }
  QString close(const QString& name) const { return QStringLiteral("</") + m_prefix + name + u'>'; }
  QString empty(const QString& name, const QString& attributes = {}) const {
    return u'<' + m_prefix + name + attributes + QStringLiteral("/>");
  }
  // Cell bodies and string items are built unprefixed; this gives their elements the prefix too.
  QString inner(const QString& xml) const {
    if (m_prefix.isEmpty()) return xml;
    // The character after the name must end it, so "r" doesn't match the start of "rPr". <v>5</v>
    // becomes <x:v>5</x:v>. Escaped text holds no "<" and stays untouched. An element newly used
    // in a cell body or string item must be added to this list, or it stays unprefixed.
    static const QRegularExpression element(
        QStringLiteral("<(/?)(v|f|is|t|r|rPr|b|sz|rPh|phoneticPr)([ >/])"));
    return QString(xml).replace(element, QStringLiteral("<\\1x:\\2\\3"));
  }
  QString rootNamespace(const Namespaces& ns) const {
    // With the prefix no default namespace is declared, so an element written without x: would
    // belong to no namespace.
    return (m_prefix.isEmpty() ? QStringLiteral(" xmlns=\"") : QStringLiteral(" xmlns:x=\"")) +
           ns.main + QStringLiteral("\" xmlns:r=\"") + ns.relationships + u'"';
  }

 private:
  QString m_prefix;
};

// Ids run from rId1 in list order, and the workbook's sheet entries count on that.
QString relationshipsXml(const QList<std::pair<QString, QString>>& typesAndTargets,
                         const QString& typePrefix) {
  QString xml =
      kXmlHead + QStringLiteral(
                     "<Relationships "
                     "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
  int id = 1;
  for (const auto& [type, target] : typesAndTargets) {
    xml += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2%3\" Target=\"%4\"/>")
               .arg(id++)
               .arg(typePrefix, type, target);
  }
  return xml + QStringLiteral("</Relationships>");
}

// Collects the cell formats in use while sheets are written, then writes them out. Style 0 is the
// plain one that xml() puts first, so xfs[0] is style 1.
struct Styles {
  std::vector<std::pair<int, QString>> xfs;  // number format id and custom code per style index
  QStringList customCodes;                   // custom format i has id 164 + i

  int indexOf(const XlsxCell& cell) {
    // A negative built-in number with no code means the cell has no format of its own.
    if (cell.builtInFormat < 0 && cell.formatCode.isEmpty()) return 0;
    int id = cell.builtInFormat;
    // A custom code wins over a built-in number. The first code gets id 164, the next new one 165,
    // and a repeated code gets its earlier id.
    if (!cell.formatCode.isEmpty()) {
      if (!customCodes.contains(cell.formatCode)) customCodes.append(cell.formatCode);
      id = 164 + static_cast<int>(customCodes.indexOf(cell.formatCode));
    }
    const std::pair<int, QString> wanted{id, cell.formatCode};
    const auto found = std::find(xfs.begin(), xfs.end(), wanted);
    // Equal formats share one style. Built-in 14 followed by the code "0.0" gives the pairs (14,
    // empty) and (164, "0.0"), which are styles 1 and 2.
    if (found != xfs.end()) return static_cast<int>(found - xfs.begin()) + 1;
    xfs.push_back(wanted);
    return static_cast<int>(xfs.size());
  }

  // To be called once all sheets are written; a format added later would have an index with no
  // entry here.
  QString xml(const Writer& w, const Namespaces& ns) const {
    QString xml = kXmlHead + w.open(QStringLiteral("styleSheet"), w.rootNamespace(ns));
    if (!customCodes.isEmpty()) {
      xml += w.open(QStringLiteral("numFmts"),
                    QStringLiteral(" count=\"%1\"").arg(customCodes.size()));
      for (qsizetype i = 0; i < customCodes.size(); ++i) {
        xml +=
            w.empty(QStringLiteral("numFmt"), QStringLiteral(" numFmtId=\"%1\" formatCode=\"%2\"")
                                                  .arg(164 + i)
                                                  .arg(escaped(customCodes[i])));
      }
      xml += w.close(QStringLiteral("numFmts"));
    }
    // A cellStyleXfs list first, so that a reader taking the wrong list of xf would show it.
    xml += w.open(QStringLiteral("cellStyleXfs"), QStringLiteral(" count=\"1\"")) +
           w.empty(QStringLiteral("xf"), QStringLiteral(" numFmtId=\"14\"")) +
           w.close(QStringLiteral("cellStyleXfs"));
    // One more than xfs holds, for the plain style at index 0.
    xml += w.open(QStringLiteral("cellXfs"), QStringLiteral(" count=\"%1\"").arg(xfs.size() + 1)) +
           w.empty(QStringLiteral("xf"), QStringLiteral(" numFmtId=\"0\" xfId=\"0\""));
    for (const auto& xf : xfs) {
      xml += w.empty(
          QStringLiteral("xf"),
          QStringLiteral(" numFmtId=\"%1\" xfId=\"0\" applyNumberFormat=\"1\"").arg(xf.first));
    }
    return xml + w.close(QStringLiteral("cellXfs")) + w.close(QStringLiteral("styleSheet"));
  }
};

// The list behind the shared string part: a cell stores the position of its item, so items are
// only ever appended.
struct SharedStrings {
  QStringList items;  // the XML inside each <si>
  int indexOf(const XlsxCell& cell) {
    // The cell must have sharedRuns. The finished XML is the key, so equal cells share an item,
    // while the same text with other runs or a phonetic hint gets its own.
    const QString item = stringItem(*cell.sharedRuns, cell.phonetic);
    const qsizetype found = items.indexOf(item);
    if (found >= 0) return static_cast<int>(found);
    items.append(item);
    return static_cast<int>(items.size() - 1);
  }
};

QString sheetXml(const XlsxSheet& sheet, const Writer& w, const Namespaces& ns, Styles& styles,
                 SharedStrings& strings) {
  // The maps put rows and columns in ascending order, so a test may list cells in any order. When
  // two cells have the same address, the later one wins. The pointers lead into sheet.cells, which
  // doesn't change here.
  std::map<int, std::map<int, const XlsxCell*>> rows;
  for (const auto& cell : sheet.cells) {
    const auto address = parseCellAddress(cell.ref);
    if (!address) throw std::invalid_argument("fixture cell without a valid address");
    rows[address->row][address->column] = &cell;
  }
  // NoCellRefs keeps the row numbers and NoRowRefs the cell addresses; a value other than these
  // and All drops both.
  const bool rowRefs =
      sheet.addresses == Addresses::All || sheet.addresses == Addresses::NoCellRefs;
  const bool cellRefs =
      sheet.addresses == Addresses::All || sheet.addresses == Addresses::NoRowRefs;
  QString xml = kXmlHead + w.open(QStringLiteral("worksheet"), w.rootNamespace(ns)) +
                w.empty(QStringLiteral("dimension"), QStringLiteral(" ref=\"A1\"")) +
                w.open(QStringLiteral("sheetData"));
  int previousRow = 0;
  for (const auto& [row, cells] : rows) {
    // Without row numbers a reader can only count, so gaps need empty rows: with cells in rows 2
    // and 5, one empty row goes before row 2 and two before row 5.
    for (int gap = previousRow + 1; !rowRefs && gap < row; ++gap)
      xml += w.empty(QStringLiteral("row"));
    previousRow = row;
    xml +=
        w.open(QStringLiteral("row"), rowRefs ? QStringLiteral(" r=\"%1\"").arg(row) : QString());
    int previousColumn = 0;
    for (const auto& [column, cell] : cells) {
      // The same for cells without addresses: with values in B and D, an empty cell stands for A
      // and another for C.
      for (int gap = previousColumn + 1; !cellRefs && gap < column; ++gap)
        xml += w.empty(QStringLiteral("c"));
      previousColumn = column;
      QString attributes = cellRefs ? QStringLiteral(" r=\"%1\"").arg(cell->ref) : QString();
      // indexOf also records the format for the styles part. Style 0 is what a cell has without
      // the attribute, so it isn't written.
      if (const int style = styles.indexOf(*cell); style > 0)
        attributes += QStringLiteral(" s=\"%1\"").arg(style);
      QString body = cell->body;
      QString type = cell->type;
      // The shared text gets its index only here, in the order the cells are written, and replaces
      // the cell's own type and body.
      if (cell->sharedRuns) {
        type = QStringLiteral("s");
        body = vElement(QString::number(strings.indexOf(*cell)));
      }
      if (!type.isEmpty()) attributes += QStringLiteral(" t=\"%1\"").arg(type);
      // A cell without a body, such as one from blank, becomes an empty element that can still
      // carry an address and a style.
      xml += body.isEmpty() ? w.empty(QStringLiteral("c"), attributes)
                            : w.open(QStringLiteral("c"), attributes) + w.inner(body) +
                                  w.close(QStringLiteral("c"));
    }
    xml += w.close(QStringLiteral("row"));
  }
  return xml + w.close(QStringLiteral("sheetData")) + w.close(QStringLiteral("worksheet"));
}

QByteArray utf8(const QString& text) { return text.toUtf8(); }

}  // namespace

// No type is set, as a cell without one is numeric.
XlsxCell number(const QString& ref, double value) {
  return make(ref, {}, vElement(numberText(value)));
}

// Only keeps the text; its place in the shared strings is settled when the sheet is written.
XlsxCell text(const QString& ref, const QString& value) {
  XlsxCell cell = make(ref, {}, {});
  cell.sharedRuns = QStringList{value};
  return cell;
}

XlsxCell richText(const QString& ref, const QStringList& runs, const QString& phonetic) {
  XlsxCell cell = make(ref, {}, {});
  cell.sharedRuns = runs;
  cell.phonetic = phonetic;
  return cell;
}

// The text sits in the cell itself and never reaches the shared strings.
XlsxCell inlineText(const QString& ref, const QString& value) {
  return inlineRichText(ref, {value});
}

XlsxCell inlineRichText(const QString& ref, const QStringList& runs, const QString& phonetic) {
  return make(ref, QStringLiteral("inlineStr"),
              QStringLiteral("<is>") + stringItem(runs, phonetic) + QStringLiteral("</is>"));
}

XlsxCell boolean(const QString& ref, bool value) {
  return make(ref, QStringLiteral("b"),
              vElement(value ? QStringLiteral("1") : QStringLiteral("0")));
}

XlsxCell errorCell(const QString& ref, const QString& code) {
  return make(ref, QStringLiteral("e"), vElement(escaped(code)));
}

// Written without a <v>, as a file whose formula was never calculated.
XlsxCell formula(const QString& ref, const QString& expression) {
  return make(ref, {}, fElement(expression));
}

XlsxCell formula(const QString& ref, const QString& expression, double cached) {
  return make(ref, {}, fElement(expression) + vElement(numberText(cached)));
}

// The cached type picks the overload and the cell type: none for a number, "str" for text, "b" for
// a flag. The text must come as a QString, since a bare string literal would convert to bool and
// pick that overload.
XlsxCell formula(const QString& ref, const QString& expression, const QString& cached) {
  return make(ref, QStringLiteral("str"), fElement(expression) + vElement(escaped(cached)));
}

XlsxCell formula(const QString& ref, const QString& expression, bool cached) {
  return make(ref, QStringLiteral("b"),
              fElement(expression) + vElement(cached ? QStringLiteral("1") : QStringLiteral("0")));
}

XlsxCell formulaError(const QString& ref, const QString& expression, const QString& code) {
  return make(ref, QStringLiteral("e"), fElement(expression) + vElement(escaped(code)));
}

XlsxCell formatted(const QString& ref, double value, const QString& formatCode) {
  XlsxCell cell = number(ref, value);
  cell.formatCode = formatCode;
  return cell;
}

// The number alone goes into the style; no format code is written for it.
XlsxCell formatted(const QString& ref, double value, int builtInFormat) {
  XlsxCell cell = number(ref, value);
  cell.builtInFormat = builtInFormat;
  return cell;
}

// Has a style but no value, and still takes its place in the row.
XlsxCell blank(const QString& ref, const QString& formatCode) {
  XlsxCell cell = make(ref, {}, {});
  cell.formatCode = formatCode;
  return cell;
}

// Nothing is escaped or checked, so the body must already be the XML wanted, written without the
// x: prefix.
XlsxCell raw(const QString& ref, const QString& type, const QString& body) {
  return make(ref, type, body);
}

std::vector<ZipEntry> xlsxParts(const std::vector<XlsxSheet>& sheets, const XlsxOptions& options) {
  const Namespaces ns = namespacesFor(options);
  const Writer w(options);
  Styles styles;
  SharedStrings strings;
  std::vector<ZipEntry> parts;

  QString contentTypes =
      kXmlHead +
      QStringLiteral(
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" "
          "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Override PartName=\"/xl/workbook.xml\" "
          "ContentType=\"application/"
          "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>");
  QList<std::pair<QString, QString>> workbookLinks;
  QString sheetList;
  const auto count = static_cast<int>(sheets.size());
  for (int i = 0; i < count; ++i) {
    // With three sheets and reversed names, the first sheet is stored as sheet3.xml. The workbook
    // still lists it first, so a reader must follow the relationships and not the file names.
    const int fileNumber = options.reversedPartNames ? count - i : i + 1;
    const QString target = QStringLiteral("worksheets/sheet%1.xml").arg(fileNumber);
    parts.push_back({QStringLiteral("xl/") + target,
                     utf8(sheetXml(sheets[static_cast<std::size_t>(i)], w, ns, styles, strings))});
    workbookLinks.append({QStringLiteral("worksheet"), target});
    // The id is right only because the sheets' links are the first in workbookLinks.
    sheetList += w.empty(QStringLiteral("sheet"),
                         QStringLiteral(" name=\"%1\" sheetId=\"%2\" r:id=\"rId%3\"")
                             .arg(escaped(sheets[static_cast<std::size_t>(i)].name))
                             .arg(i + 1)
                             .arg(i + 1));
    contentTypes += QStringLiteral(
                        "<Override PartName=\"/xl/%1\" "
                        "ContentType=\"application/"
                        "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>")
                        .arg(target);
  }
  // Added after the sheets to keep their ids: two sheets have rId1 and rId2, the styles rId3 and
  // any shared strings rId4.
  workbookLinks.append({QStringLiteral("styles"), QStringLiteral("styles.xml")});
  parts.push_back({QStringLiteral("xl/styles.xml"), utf8(styles.xml(w, ns))});
  // Without shared text, both the part and its link are left out.
  if (!strings.items.isEmpty()) {
    workbookLinks.append({QStringLiteral("sharedStrings"), QStringLiteral("sharedStrings.xml")});
    QString sst =
        kXmlHead + w.open(QStringLiteral("sst"),
                          w.rootNamespace(ns) +
                              QStringLiteral(" uniqueCount=\"%1\"").arg(strings.items.size()));
    for (const auto& item : strings.items)
      sst += w.open(QStringLiteral("si")) + w.inner(item) + w.close(QStringLiteral("si"));
    parts.push_back(
        {QStringLiteral("xl/sharedStrings.xml"), utf8(sst + w.close(QStringLiteral("sst")))});
  }
  QString workbook = kXmlHead + w.open(QStringLiteral("workbook"), w.rootNamespace(ns)) +
                     w.empty(QStringLiteral("workbookPr"),
                             options.date1904 ? QStringLiteral(" date1904=\"1\"") : QString()) +
                     w.open(QStringLiteral("sheets")) + sheetList +
                     w.close(QStringLiteral("sheets")) + w.close(QStringLiteral("workbook"));
  parts.push_back({QStringLiteral("xl/workbook.xml"), utf8(workbook)});
  parts.push_back({QStringLiteral("xl/_rels/workbook.xml.rels"),
                   utf8(relationshipsXml(workbookLinks, ns.relationshipTypes))});
  // The package's own relationships, by which a reader finds the workbook.
  parts.push_back({QStringLiteral("_rels/.rels"),
                   utf8(relationshipsXml(
                       {{QStringLiteral("officeDocument"), QStringLiteral("xl/workbook.xml")}},
                       ns.relationshipTypes))});
  // Closed only now that each sheet has added its entry, and put at the front of the archive.
  parts.insert(parts.begin(), {QStringLiteral("[Content_Types].xml"),
                               utf8(contentTypes + QStringLiteral("</Types>"))});
  return parts;
}

QByteArray zipArchive(const std::vector<ZipEntry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  // An empty buffer that libzip manages and grows; the archive is written into it as if it were a
  // file.
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = buffer != nullptr ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
  zip_error_fini(&error);
  if (archive == nullptr) throw std::runtime_error("cannot create an archive in memory");
  // zip_close gives up the archive's reference to the buffer. This extra one keeps the written
  // bytes there to be read below.
  zip_source_keep(buffer);
  for (const auto& entry : entries) {
    // The last argument, 0, leaves the data with the caller. libzip reads it only in zip_close, so
    // `entries` must stay unchanged until then.
    zip_source_t* data = zip_source_buffer(archive, entry.data.constData(),
                                           static_cast<zip_uint64_t>(entry.data.size()), 0);
    const zip_int64_t index = data == nullptr
                                  ? -1
                                  : zip_file_add(archive, entry.name.toUtf8().constData(), data,
                                                 ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      // The archive owns the source only once it has been added, so after a failure it is freed
      // here.
      if (data != nullptr) zip_source_free(data);
      zip_discard(archive);
      // Discarding drops the archive's reference to the buffer, and this drops the one kept above.
      zip_source_free(buffer);
      throw std::runtime_error("cannot add an entry to the archive");
    }
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
  }
  // The compressing and writing happen here. After a failure the archive is still open and has to
  // be discarded.
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    zip_source_free(buffer);
    throw std::runtime_error("cannot write the archive");
  }
  QByteArray bytes;
  if (zip_source_open(buffer) == 0) {
    // Seeking to the end gives the size, so the array can be made large enough before reading from
    // the start.
    zip_source_seek(buffer, 0, SEEK_END);
    bytes.resize(static_cast<qsizetype>(zip_source_tell(buffer)));
    zip_source_seek(buffer, 0, SEEK_SET);
    zip_source_read(buffer, bytes.data(), static_cast<zip_uint64_t>(bytes.size()));
    zip_source_close(buffer);
  }
  zip_source_free(buffer);
  return bytes;
}

QByteArray buildXlsx(const std::vector<XlsxSheet>& sheets, const XlsxOptions& options) {
  return zipArchive(xlsxParts(sheets, options));
}

void setPart(std::vector<ZipEntry>& entries, const QString& name,
             const std::optional<QByteArray>& data) {
  const auto found =
      std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.name == name; });
  // No data removes the part, and a name that isn't there is then no error. A replaced part keeps
  // its place in the list; a new one goes to the end.
  if (!data) {
    if (found != entries.end()) entries.erase(found);
  } else if (found != entries.end()) {
    found->data = *data;
  } else {
    entries.push_back({name, *data});
  }
}

}  // namespace kelvora::test
