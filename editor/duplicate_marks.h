#pragma once
// Duplicates marked where they are: an apartment number that another resident
// row has too, a code that stands on another row too, by the core's rules (the
// same as the command-line check). A marked cell is coloured and its tooltip
// names the other rows.
//
//   DuplicateTips   one tooltip per row ("" for a row that is no duplicate)
//   MarkDuplicates  marks the apartment and code cells of a snapshot's duplicates

#include <cstddef>
#include <string>
#include <vector>

#include "db/duplicates.h"

struct EditorSnapshot;

// what: "Apartamentul" or "Codul"; e.g. "Apartamentul 12 apare si pe randul 7".
std::vector<std::string> DuplicateTips(const std::vector<DuplicateGroup>& groups, std::size_t rows,
                                       const char* what);
void MarkDuplicates(int panel, const EditorSnapshot& snapshot);
