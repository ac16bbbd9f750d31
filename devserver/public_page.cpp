/*
 * Builds complete HTML pages as one growing string. The rendering code appends headings, two
 * standings tables and the draw in turn, reading the document through lookups that give null or an
 * empty list instead of failing, so a missing or mistyped part shows as blank or is left out. Text
 * from the document is turned into a string first and escaped last, just before it joins the HTML,
 * and each text must be escaped exactly once.
 */
#include "devserver/public_page.h"

#include <charconv>
#include <cmath>

namespace kelvora::test {
namespace {

// Gives a shared null for a missing key or a parent that is no object, so lookups can be chained
// without checks. The result refers into the document, which must outlive it.
const Json& field(const Json& object, const char* key) {
  static const Json none;
  if (!object.is_object()) return none;
  auto it = object.find(key);
  return it == object.end() ? none : *it;
}

// Anything but an array reads as an empty list, so loops over it simply do not run.
const Json& list(const Json& object, const char* key) {
  static const Json empty = Json::array();
  const Json& value = field(object, key);
  return value.is_array() ? value : empty;
}

// A scalar as the page shows it: text as it is, numbers in their shortest form.
std::string shown(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number()) return formatJsNumber(value.get<double>());
  if (value.is_boolean()) return value.get<bool>() ? "yes" : "no";
  return "";
}

// Rounds before formatting because to_chars would send an exact tie to the even digit: with 0
// decimals 2.5 gives floor(3.0), shown as 3, where to_chars alone gives 2. A value that is no
// number is shown as it is.
std::string fixed(const Json& value, int decimals) {
  if (!value.is_number()) return shown(value);
  const double scale = std::pow(10.0, decimals);
  const double number = std::floor(value.get<double>() * scale + 0.5) / scale;  // halves upwards
  // Scaling a huge number can overflow to infinity, which is shown as an empty cell.
  if (!std::isfinite(number)) return "";
  char buffer[64];
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed, decimals);
  // Fixed notation of a very large number, such as 1e300, does not fit the 64 characters and falls
  // back to the shortest form.
  if (result.ec != std::errc()) return formatJsNumber(number);
  return std::string(buffer, result.ptr);
}

// Escapes the text but not the tag, so the tag must be a literal from the code.
void cell(std::string& html, const std::string& text, const char* tag = "td") {
  html += '<';
  html += tag;
  html += '>';
  html += escapeHtml(text);
  html += "</";
  html += tag;
  html += '>';
}

// One routine draws both tables; the flag adds the team column and changes what a day cell holds.
// The title goes in unescaped and must be a literal.
void standings(std::string& html, const Json& document, const char* title, const char* key,
               bool anglers, int decimals) {
  const Json& rows = list(document, key);
  if (rows.empty()) return;
  html += "<h2>";
  html += title;
  html += "</h2><table><thead><tr>";
  cell(html, "#", "th");
  cell(html, anglers ? "Angler" : "Team", "th");
  if (anglers) cell(html, "Team", "th");
  // The headings come from the document's days and the cells below from each row's own days, so
  // the columns line up when both lists have the same length and order.
  for (const Json& day : list(document, "days")) cell(html, "Day " + shown(day), "th");
  cell(html, "Fish", "th");
  cell(html, "Weight (kg)", "th");
  cell(html, "Points", "th");
  html += "</tr></thead><tbody>";
  for (const Json& row : rows) {
    html += "<tr>";
    cell(html, shown(field(row, "position")));
    // Only a JSON true earns the star; the text "true" or the number 1 does not.
    cell(html, shown(field(row, "name")) + (field(row, "averaged") == Json(true) ? " *" : ""));
    if (anglers) cell(html, shown(field(row, "team")));
    for (const Json& day : list(row, "days")) {
      std::string text = shown(field(day, "points"));
      // An angler's day with peg A3 and 5 points reads "A3: 5", a team's day with 12 points in
      // position 2 reads "12 (2)", and an averaged day ends in " *".
      if (anglers && field(day, "peg").is_string()) text = shown(field(day, "peg")) + ": " + text;
      if (!anglers && !field(day, "position").is_null())
        text += " (" + shown(field(day, "position")) + ")";
      if (field(day, "averaged") == Json(true)) text += " *";
      cell(html, text);
    }
    cell(html, shown(field(row, "fish")));
    cell(html, fixed(field(row, "weightKg"), decimals));
    cell(html, shown(field(row, "points")));
    html += "</tr>";
  }
  html += "</tbody></table>";
}

// Walks days, then zones, then pegs, with one table for each zone. The zone's name heads the
// column of peg numbers.
void draw(std::string& html, const Json& document) {
  const Json& days = list(document, "draw");
  if (days.empty()) return;
  html += "<h2>Draw</h2>";
  for (const Json& day : days) {
    // This heading does not go through the cell helper, so it has to escape its text itself.
    html += "<h3>Day " + escapeHtml(shown(field(day, "day"))) + "</h3>";
    for (const Json& zone : list(day, "zones")) {
      html += "<table><thead><tr>";
      cell(html, "Zone " + shown(field(zone, "zone")), "th");
      cell(html, "Team", "th");
      cell(html, "Angler", "th");
      html += "</tr></thead><tbody>";
      for (const Json& peg : list(zone, "pegs")) {
        html += "<tr>";
        cell(html, shown(field(peg, "peg")));
        cell(html, shown(field(peg, "team")));
        cell(html, shown(field(peg, "angler")));
        html += "</tr>";
      }
      html += "</tbody></table>";
    }
  }
}

// Leaves the body element open; the caller appends the content and the closing tags.
std::string pageStart(const std::string& title) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>" +
         escapeHtml(title) +
         "</title><style>body{font-family:sans-serif;margin:1.5rem;color:#1b1f24}"
         "table{border-collapse:collapse;margin:0 0 1rem}th,td{border:1px solid #c8ced6;"
         "padding:.25rem .5rem;text-align:left}th{background:#eef1f4}.muted{color:#5d6773}"
         "</style></head><body>";
}

}  // namespace

// Works byte by byte, which is fine for UTF-8 since bytes of multi-byte characters never equal
// these five. Text that is already escaped is escaped again: "&amp;" becomes "&amp;amp;".
std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string renderPublicPage(const Json& document) {
  const std::string name = shown(field(document, "name"));
  std::string html = pageStart(name);
  html += "<h1>" + escapeHtml(name) + "</h1>";
  std::string place = shown(field(document, "venue"));
  const std::string dates = shown(field(document, "dates"));
  // The separator is a middle dot in UTF-8, matching the charset the page declares, and is added
  // only when there is text on both sides of it.
  if (!place.empty() && !dates.empty()) place += " \xC2\xB7 ";
  place += dates;
  if (!place.empty()) html += "<p>" + escapeHtml(place) + "</p>";
  if (const std::string rules = shown(field(document, "rulesName")); !rules.empty())
    html += "<p class=\"muted\">" + escapeHtml(rules) + "</p>";

  const Json& decimalsField = field(document, "weightDecimals");
  int decimals = 3;
  if (decimalsField.is_number_integer()) {
    const auto wanted = decimalsField.get<long long>();
    // Clamped to 0 to 6 while still a long long, so narrowing to int cannot change the value: 9
    // gives 6 and -1 gives 0. A value that is not an integer keeps the 3.
    decimals = wanted < 0 ? 0 : wanted > 6 ? 6 : static_cast<int>(wanted);
  }
  standings(html, document, "Teams", "teams", false, decimals);
  standings(html, document, "Anglers", "anglers", true, decimals);
  draw(html, document);
  if (const std::string updated = shown(field(document, "updatedAt")); !updated.empty())
    html += "<p class=\"muted\">Updated " + escapeHtml(updated) + "</p>";
  html += "</body></html>";
  return html;
}

// The slug is escaped because nothing here requires it to be a valid one.
std::string renderMissingPage(std::string_view slug) {
  return pageStart("Not published") + "<h1>Not published</h1><p>Nothing is published under " +
         escapeHtml(slug) + ".</p></body></html>";
}

}  // namespace kelvora::test
