/*
 * Moves a solved table between memory and disk as one block of bytes, leaving the format to
 * ParseTable and Serialize and reporting failure in the return value.
 */
#include "table_files.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace tarn::engine_tool {

rules::ReadTable LoadTable(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {std::nullopt, "cannot open " + path};
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  rules::ReadTable read = rules::ParseTable(bytes);
  if (!read.table) read.error = path + ": " + read.error;
  return read;
}

bool WriteTable(const std::string& path, const rules::SolvedTable& table) {
  const std::vector<std::uint8_t> bytes = table.Serialize();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Flushing before the test brings out a write error still waiting in the buffer; a failed open
  // also ends as false here.
  return static_cast<bool>(out.flush());
}

}  // namespace tarn::engine_tool
