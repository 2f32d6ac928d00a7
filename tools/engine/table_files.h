// Solved tables on disk: their file names and reading and writing them whole.
#pragma once

#include <string>

#include "rules/solved_table.h"

namespace tarn::engine_tool {

using rules::RuleSetName;
using rules::TableFileName;

rules::ReadTable LoadTable(const std::string& path);

// False when the file cannot be written whole.
bool WriteTable(const std::string& path, const rules::SolvedTable& table);

}  // namespace tarn::engine_tool
