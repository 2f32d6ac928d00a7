// Solved tables on disk: their file names and reading and writing them whole.
#pragma once

#include <string>

#include "rules/solved_table.h"

namespace tarn::engine_tool {

// "tiger-goat-1.tarnsolve", "sixteen-2.tarnsolve".
std::string TableFileName(rules::RuleSet rules, int layout);

rules::ReadTable LoadTable(const std::string& path);

// False when the file cannot be written whole.
bool WriteTable(const std::string& path, const rules::SolvedTable& table);

// "sixteen" or "tiger-goat".
const char* RuleSetName(rules::RuleSet rules);

}  // namespace tarn::engine_tool
