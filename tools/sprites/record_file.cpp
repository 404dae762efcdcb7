/*
 * Turns text lines into Record values and hands out their fields as text, numbers or colours.
 * readRecords splits a line into a name and string pairs without judging the values; the checks
 * wait until a getter such as num or color asks for one. A getter that rejects a value calls fail,
 * which points at the source through the file and line stored at reading time. Getters with a
 * fallback use it for a missing key, not for a malformed value.
 */
#include "record_file.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

void Record::fail(const std::string& message) const {
  fatal(file + ":" + std::to_string(line) + ": " + message);
  std::abort();
}

std::string Record::str(const std::string& key, const std::string& fallback) const {
  auto it = values.find(key);
  return it == values.end() ? fallback : it->second;
}

std::string Record::need(const std::string& key) const {
  auto it = values.find(key);
  if (it == values.end()) fail("'" + name + "' lacks " + key + "=");
  return it->second;
}

double Record::num(const std::string& key, double fallback) const {
  auto it = values.find(key);
  if (it == values.end()) return fallback;
  char* end = nullptr;
  double v = std::strtod(it->second.c_str(), &end);
  // Both tests are needed: end at the start means no number was found, as in an empty value, and a
  // leftover character means trailing text, as in "12px".
  if (end == it->second.c_str() || *end != '\0') fail(key + "=" + it->second + " is not a number");
  return v;
}

static Rgba colorOf(const Record& r, const std::string& key, const std::string& text) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') r.fail(key + "=" + text + " is not a colour #rrggbb");
  for (size_t i = 1; i < text.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) r.fail(key + "=" + text + " is not a colour #rrggbb");
  return parseColor(text);
}

Rgba Record::color(const std::string& key) const { return colorOf(*this, key, need(key)); }

Rgba Record::color(const std::string& key, Rgba fallback) const {
  return has(key) ? colorOf(*this, key, need(key)) : fallback;
}

std::vector<Rgba> Record::colors(const std::string& key, size_t count) const {
  std::vector<Rgba> out;
  std::stringstream ss(need(key));
  std::string item;
  while (std::getline(ss, item, ',')) out.push_back(colorOf(*this, key, item));
  // An empty item between two commas has already failed in colorOf, so this catches lists that are
  // well formed but too short or too long.
  if (out.size() != count) fail(key + " needs " + std::to_string(count) + " colours");
  return out;
}

std::vector<Record> readRecords(const std::string& path) {
  std::ifstream in(path);
  if (!in) fatal("cannot open " + path);
  std::vector<Record> out;
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    std::stringstream ss(text);
    std::string word;
    if (!(ss >> word) || word[0] == '#') continue;
    Record r;
    r.file = path;
    r.line = line;
    r.name = word;
    while (ss >> word) {
      size_t eq = word.find('=');
      if (eq == std::string::npos || eq == 0) r.fail("expected key=value, found '" + word + "'");
      // Splits at the first '=', so a value may hold further ones; a key given twice on a line
      // keeps the later value.
      r.values[word.substr(0, eq)] = word.substr(eq + 1);
    }
    out.push_back(r);
  }
  return out;
}

// The result refers into records, so that vector must outlive it. When names repeat, the first
// entry wins.
const Record& findRecord(const std::vector<Record>& records, const std::string& name, const std::string& path) {
  for (const Record& r : records)
    if (r.name == name) return r;
  fatal(path + ": no entry for '" + name + "'");
  std::abort();
}
