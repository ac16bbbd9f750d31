// How the import reads single cells: a value, a number or a text, whatever the cell's kind.
#pragma once

#include "data/workbook/workbook.h"

#include <QString>
#include <QStringView>

namespace kelvora {

// The cell's value (a formula's cached result, rich text joined, an error cell empty).
CellValue cellValue(const Sheet& sheet, QStringView address);

// The cell's number; 0 for anything else, a number typed as text included.
double cellNumber(const Sheet& sheet, QStringView address);

// "" for an empty cell, else its value as text, trimmed: a number in its shortest form (12, 1.5),
// a truth value as true or false, a date as its ISO text.
QString cellText(const Sheet& sheet, QStringView address);
QString cellValueText(const CellValue& value);

// One letter A to Z in either case followed by one or more digits (A7, c12).
bool isPegCell(QStringView text);
// The single letter x in either case.
bool isFillerCell(QStringView text);
// "ja" in any case.
bool readsYes(QStringView text);

}  // namespace kelvora
