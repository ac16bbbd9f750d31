/*
 * Opens a zipped workbook and hands out its sheets by name. Opening follows the package's
 * relationships to the workbook part, then that part's own relationships to the shared strings,
 * the styles and the place of each sheet. Cells are not read at that point: asking for a sheet
 * unpacks and parses its part from the kept bytes, anew on each call. What opening gathered is
 * held behind a pointer to const and no longer changes, and the cell reader draws on its strings,
 * formats and date system. Content that breaks these links or has the wrong root element ends in
 * an exception rather than in partial data.
 */
#include "data/workbook/workbook.h"

#include "data/workbook/workbook_data.h"
#include "data/workbook/xml_part.h"
#include "data/workbook/zip_package.h"

#include <QUrl>

#include <algorithm>

namespace kelvora {

WorkbookError::WorkbookError(Kind kind, const std::string& message, QString subject, QString detail)
    : std::runtime_error(message),
      m_kind(kind),
      m_subject(std::move(subject)),
      m_detail(std::move(detail)) {}

QString WorkbookError::textKey() const {
  // The switch has no default, so a compiler can warn when a new Kind is left out here. Unreadable
  // shares the return below it.
  switch (m_kind) {
    case Kind::NotWorkbook:
      return QStringLiteral("workbookNotWorkbook");
    case Kind::LegacyOrLocked:
      return QStringLiteral("workbookLegacyOrLocked");
    case Kind::Damaged:
      return QStringLiteral("workbookDamaged");
    case Kind::TooLarge:
      return QStringLiteral("workbookTooLarge");
    case Kind::SheetMissing:
      return QStringLiteral("workbookSheetMissing");
    case Kind::TooManyPegs:
      return QStringLiteral("workbookTooManyPegs");
    case Kind::Unreadable:
      break;
  }
  return QStringLiteral("workbookUnreadable");
}

namespace {

struct Relationship {
  QString id;
  QString type;
  QString target;  // the part it points to, resolved against its source part
  bool external = false;
};

// The slash in front makes the whole last word count: a type ending in "/styles" matches "styles",
// one ending in "/tableStyles" does not.
bool hasType(const Relationship& relationship, QStringView kind) {
  // Transitional and strict files spell the type with different prefixes and the same last word.
  return relationship.type.endsWith(u'/' + kind.toString());
}

// The slash stays on the folder so that a file name can be appended directly: "xl/workbook.xml"
// gives "xl/", and a name without a folder gives an empty string.
QString partFolder(const QString& partName) {
  const qsizetype slash = partName.lastIndexOf(u'/');
  return slash < 0 ? QString() : partName.left(slash + 1);
}

// A target relative to its source part's folder (or absolute from the package root), with "."
// and ".." segments worked out.
QString resolveTarget(const QString& sourcePart, const QString& target) {
  // Percent codes are decoded before the path is split, so an encoded slash or dot acts like a
  // plain one.
  const QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
  const QString path = decoded.startsWith(u'/') ? decoded.mid(1) : partFolder(sourcePart) + decoded;
  QStringList segments;
  for (const auto& segment : path.split(u'/')) {
    if (segment.isEmpty() || segment == u".") continue;
    if (segment == u"..") {
      // A ".." at the root is dropped, so the result never climbs out of the package. From
      // "xl/workbook.xml", the target "../docProps/app.xml" becomes "docProps/app.xml".
      if (!segments.isEmpty()) segments.removeLast();
    } else {
      segments.append(segment);
    }
  }
  return segments.join(u'/');
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". The empty name of the package has no
// slash, so mid(0) takes nothing and the result is "_rels/.rels".
QString relationshipsPart(const QString& sourcePart) {
  const qsizetype slash = sourcePart.lastIndexOf(u'/');
  return partFolder(sourcePart) + QStringLiteral("_rels/") + sourcePart.mid(slash + 1) +
         QStringLiteral(".rels");
}

// The relationships of a part (of the package itself for an empty name); nullopt without any.
std::optional<std::vector<Relationship>> readRelationships(const ZipPackage& zip,
                                                           const QString& sourcePart) {
  const QString partName = relationshipsPart(sourcePart);
  const auto xml = zip.read(partName);
  if (!xml) return std::nullopt;
  XmlPart part(*xml, partName);
  if (part.readRoot() != u"Relationships") part.fail("is not a list of relationships");
  std::vector<Relationship> relationships;
  while (part.nextChildOf(1)) {
    if (part.name() == u"Relationship") {
      Relationship relationship;
      relationship.id = part.attribute(u"Id").toString();
      relationship.type = part.attribute(u"Type").toString();
      // This must be known before the target is read: an external target is kept as written, since
      // it is no path inside the package.
      relationship.external = part.attribute(u"TargetMode") == u"External";
      relationship.target = relationship.external
                                ? part.attribute(u"Target").toString()
                                : resolveTarget(sourcePart, part.attribute(u"Target").toString());
      relationships.push_back(std::move(relationship));
    }
    // This runs for Relationship elements too. Their attributes have been read by now, and
    // skipping the element leaves the reader ready for the next sibling.
    part.skipElement();
  }
  return relationships;
}

// Gives the first internal match in file order. The pointer leads into the caller's vector, so it
// holds only while that vector lives and is not changed.
const Relationship* findRelationship(const std::vector<Relationship>& relationships,
                                     QStringView kind) {
  const auto found = std::find_if(relationships.begin(), relationships.end(),
                                  [&](const auto& r) { return !r.external && hasType(r, kind); });
  return found == relationships.end() ? nullptr : &*found;
}

[[noreturn]] void notWorkbook() {
  throw WorkbookError(
      WorkbookError::Kind::NotWorkbook,
      "The file is not an Excel workbook (.xlsx or .xlsm): it holds no spreadsheet.");
}

// For parts that a relationship or the package itself has named. Their absence is damage, whereas
// readRelationships takes an absent list as an ordinary answer.
QByteArray readReferencedPart(const ZipPackage& zip, const QString& partName) {
  auto xml = zip.read(partName);
  if (!xml) {
    throw WorkbookError(
        WorkbookError::Kind::Damaged,
        "The workbook is damaged: its part " + partName.toStdString() + " is missing.", partName);
  }
  return *std::move(xml);
}

bool readsTrue(QStringView value) { return value == u"1" || value == u"true"; }

int readIndex(XmlPart& part, QStringView value, const char* what) {
  bool ok = false;
  const int index = value.toInt(&ok);
  if (!ok || index < 0) part.fail(std::string("holds an invalid ") + what);
  return index;
}

struct SheetRef {
  QString name;
  QString relationshipId;
};

std::vector<SheetRef> readWorkbookPart(const QByteArray& xml, const QString& partName,
                                       Workbook::Data& data) {
  XmlPart part(xml, partName);
  // Other office documents are reached through the same kind of relationship, so a different root
  // means a different sort of file and not a damaged workbook.
  if (part.readRoot() != u"workbook") notWorkbook();
  std::vector<SheetRef> sheets;
  while (part.nextChildOf(1)) {
    if (part.name() == u"workbookPr") {
      // A missing attribute does not read as true, so the workbook then uses the 1900 date system.
      data.date1904 = readsTrue(part.attribute(u"date1904"));
      part.skipElement();
    } else if (part.name() == u"sheets") {
      while (part.nextChildOf(2)) {
        if (part.name() == u"sheet") {
          sheets.push_back(
              {part.attribute(u"name").toString(), part.namespacedAttribute(u"id").toString()});
        }
        part.skipElement();
      }
    } else {
      part.skipElement();
    }
  }
  return sheets;
}

std::vector<QString> readSharedStrings(const QByteArray& xml, const QString& partName) {
  XmlPart part(xml, partName);
  if (part.readRoot() != u"sst") part.fail("is not a shared string table");
  std::vector<QString> strings;
  // Cells refer to these strings by position, so an item with empty text must still take its place
  // in the list.
  while (part.nextChildOf(1)) {
    if (part.name() == u"si") {
      strings.push_back(readStringItem(part));
    } else {
      part.skipElement();
    }
  }
  return strings;
}

// The result is indexed by the position of an xf inside cellXfs, which is the number a cell gives
// as its style. Kinds are worked out after the whole part is read, so the order of numFmts and
// cellXfs does not matter.
std::vector<DateFormatKind> readCellFormats(const QByteArray& xml, const QString& partName) {
  XmlPart part(xml, partName);
  if (part.readRoot() != u"styleSheet") part.fail("is not a style sheet");
  QHash<int, QString> formatCodes;
  std::vector<int> formatIds;
  while (part.nextChildOf(1)) {
    if (part.name() == u"numFmts") {
      while (part.nextChildOf(2)) {
        if (part.name() == u"numFmt") {
          formatCodes.insert(readIndex(part, part.attribute(u"numFmtId"), "number format id"),
                             part.attribute(u"formatCode").toString());
        }
        part.skipElement();
      }
    } else if (part.name() == u"cellXfs") {
      while (part.nextChildOf(2)) {
        if (part.name() == u"xf") {
          const QStringView id = part.attribute(u"numFmtId");
          formatIds.push_back(id.isEmpty() ? 0 : readIndex(part, id, "number format id"));
        }
        part.skipElement();
      }
    } else {
      part.skipElement();
    }
  }
  // Each format is judged once, however many styles share it.
  QHash<int, DateFormatKind> kindById;
  std::vector<DateFormatKind> kinds;
  kinds.reserve(formatIds.size());
  // Styles with the ids 0, 14 and 14 give three kinds from two calls of dateFormatKind. An id that
  // the file does not define has no entry in formatCodes and is passed with an empty code.
  for (const int id : formatIds) {
    auto found = kindById.constFind(id);
    if (found == kindById.cend())
      found = kindById.insert(id, dateFormatKind(id, formatCodes.value(id)));
    kinds.push_back(*found);
  }
  return kinds;
}

}  // namespace

Workbook::Workbook(std::shared_ptr<const Data> data) : m_data(std::move(data)) {}

Workbook Workbook::open(const QByteArray& bytes, const WorkbookLimits& limits) {
  auto data = std::make_shared<Data>();
  // The bytes are stored first because the zip reader works on this copy, and sheet() opens the
  // package again from it later.
  data->bytes = bytes;
  data->limits = limits;
  const ZipPackage zip(data->bytes, limits.maxPartBytes);

  QString workbookPart;
  // The fixed path is tried only when the package has no relationship list at all. A list without
  // an office document leaves the name empty, and the check below then rejects the file.
  if (const auto packageRelationships = readRelationships(zip, QString())) {
    if (const auto* document = findRelationship(*packageRelationships, u"officeDocument")) {
      workbookPart = document->target;
    }
  } else if (zip.contains(QStringLiteral("xl/workbook.xml"))) {
    workbookPart = QStringLiteral("xl/workbook.xml");  // a package that lost its relationships
  }
  // Besides the empty name, this turns away packages whose main part is binary, such as
  // "xl/workbook.bin".
  if (!workbookPart.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive)) notWorkbook();

  const auto sheetRefs =
      readWorkbookPart(readReferencedPart(zip, workbookPart), workbookPart, *data);
  // A workbook part without relationships still opens: its sheets can be listed, but sheet()
  // throws for them because they have no part.
  const auto relationships =
      readRelationships(zip, workbookPart).value_or(std::vector<Relationship>{});
  QHash<QString, const Relationship*> byId;  // the first of each id, as a linear search would find
  for (const auto& relationship : relationships) {
    // The map points into the relationships vector, which is const and outlives it.
    if (!relationship.external && !byId.contains(relationship.id))
      byId.insert(relationship.id, &relationship);
  }
  for (const auto& ref : sheetRefs) {
    // These values stand when the sheet's id leads nowhere: the empty part marks the broken link,
    // and sheet() reports it only if that sheet is asked for.
    Data::SheetEntry entry{ref.name, QString(), true};
    if (const Relationship* found = byId.value(ref.relationshipId)) {
      entry.part = found->target;
      entry.holdsCells = hasType(*found, u"worksheet");
    }
    data->sheets.push_back(std::move(entry));
  }
  // Shared strings and styles are optional, but once a relationship names such a part it has to be
  // there.
  if (const auto* strings = findRelationship(relationships, u"sharedStrings")) {
    data->sharedStrings =
        readSharedStrings(readReferencedPart(zip, strings->target), strings->target);
  }
  if (const auto* styles = findRelationship(relationships, u"styles")) {
    data->cellFormats = readCellFormats(readReferencedPart(zip, styles->target), styles->target);
    // Set apart from cellFormats because a style part may hold no formats: a style index is then
    // an error, while without any style part it is ignored.
    data->hasStyles = true;
  }
  return Workbook(std::move(data));
}

QStringList Workbook::sheetNames() const {
  QStringList names;
  for (const auto& entry : m_data->sheets) names.append(entry.name);
  return names;
}

bool Workbook::uses1904Dates() const { return m_data->date1904; }

std::optional<Sheet> Workbook::sheet(const QString& name) const {
  const auto& sheets = m_data->sheets;
  // The comparison is exact, including case and spaces, and the first sheet of that name wins.
  const auto found =
      std::find_if(sheets.begin(), sheets.end(), [&](const auto& e) { return e.name == name; });
  if (found == sheets.end()) return std::nullopt;
  if (found->part.isEmpty()) {
    throw WorkbookError(
        WorkbookError::Kind::Damaged,
        "The workbook is damaged: it names no part for the sheet " + name.toStdString() + ".",
        name);
  }
  // A sheet without a cell grid is given as one without values, and its part is not opened.
  if (!found->holdsCells) return Sheet(name, std::make_shared<Sheet::Data>());
  const ZipPackage zip(m_data->bytes, m_data->limits.maxPartBytes);
  const QByteArray xml = readReferencedPart(zip, found->part);
  return Sheet(name, std::make_shared<Sheet::Data>(readSheetCells(xml, found->part, *m_data)));
}

}  // namespace kelvora
