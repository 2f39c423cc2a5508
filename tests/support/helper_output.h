#pragma once
// Reads what the test helper printed: one fact a line, a word and then numbers.
#include <string>
#include <vector>

namespace testing_support {

// The numbers of every line that begins with `word`, line after line.
std::vector<std::vector<unsigned long>> LinesOf(const std::string &output, const std::string &word);
// The numbers of the first such line; empty when there is none.
std::vector<unsigned long> FirstLineOf(const std::string &output, const std::string &word);
// The first number of every such line.
std::vector<unsigned long> FirstNumbers(const std::string &output, const std::string &word);

} // namespace testing_support
