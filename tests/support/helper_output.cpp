#include "helper_output.h"

#include <sstream>

namespace testing_support {

std::vector<std::vector<unsigned long>> LinesOf(const std::string &output,
                                                const std::string &word) {
    std::vector<std::vector<unsigned long>> lines;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (first != word)
            continue;
        std::vector<unsigned long> numbers;
        std::string token;
        while (fields >> token) {
            // Words between the numbers ("handles 12 private 345") are labels.
            if (!token.empty() && (token[0] >= '0' && token[0] <= '9'))
                numbers.push_back(std::stoul(token));
            else if (token[0] == '-')
                numbers.push_back(static_cast<unsigned long>(std::stol(token)));
        }
        lines.push_back(numbers);
    }
    return lines;
}

std::vector<unsigned long> FirstLineOf(const std::string &output, const std::string &word) {
    const auto lines = LinesOf(output, word);
    return lines.empty() ? std::vector<unsigned long>() : lines.front();
}

std::vector<unsigned long> FirstNumbers(const std::string &output, const std::string &word) {
    std::vector<unsigned long> numbers;
    for (const auto &line : LinesOf(output, word)) {
        if (!line.empty())
            numbers.push_back(line.front());
    }
    return numbers;
}

} // namespace testing_support
