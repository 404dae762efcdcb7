// Readable content sources: one record per line, "name key=value key=value ...". Lines starting
// with '#' are comments. Bad values end the tool with a message naming the file and line.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "canvas.h"

struct Record {
  std::string file;
  int line = 0;
  std::string name;
  std::map<std::string, std::string> values;

  bool has(const std::string& key) const { return values.count(key) != 0; }
  std::string str(const std::string& key, const std::string& fallback = "") const;
  std::string need(const std::string& key) const;
  double num(const std::string& key, double fallback) const;
  Rgba color(const std::string& key) const;                       // required
  Rgba color(const std::string& key, Rgba fallback) const;
  std::vector<Rgba> colors(const std::string& key, size_t count) const;  // "#a,#b,..."
  [[noreturn]] void fail(const std::string& message) const;
};

std::vector<Record> readRecords(const std::string& path);
const Record& findRecord(const std::vector<Record>& records, const std::string& name, const std::string& path);
