#pragma once
// What show, check and diff print: as text for people, or as one JSON
// document whose shape docs/talvorn-mss.md describes (keys in English, numbers
// and codes as numbers, names and texts as UTF-8 strings through the mapping).
// In the text form a byte without a printable character shows as \xNN, so
// nothing the file holds can drive the terminal.

#include <string>
#include <vector>

#include "tools/mss/mss_check.h"
#include "tools/mss/mss_database.h"
#include "tools/mss/mss_diff.h"

std::string ShowText(const std::string& path, const MssDatabase& db);
std::string ShowJson(const std::string& path, const MssDatabase& db);
std::string CheckText(const std::string& path, const std::vector<Finding>& findings);
std::string CheckJson(const std::string& path, const std::vector<Finding>& findings);
std::string DiffText(const std::string& a, const std::string& b, const MssDiff& diff);
// `differs_elsewhere`: the two differ in what no field shows (verify's image
// bytes), so that "differs" tells the whole verdict.
std::string DiffJson(const std::string& a, const std::string& b, const MssDiff& diff,
                     bool differs_elsewhere = false);
