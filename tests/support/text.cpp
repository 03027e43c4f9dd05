/*
 * Stateless helpers on strings held whole in memory; read_file alone touches the disk and writes
 * to its caller's argument.
 */
#include "text.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace text {

bool read_file(const std::string& path, std::string& text)
{
    // Binary mode keeps carriage returns where the platform would translate them.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream all;
    // An empty file sets failbit on all, which is not checked: text becomes empty and the result
    // is true.
    all << file.rdbuf();
    text = all.str();
    return true;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        // After a final newline start equals the size, so "a\n\nb\n" gives "a", "" and "b", with
        // no empty line last.
        start = end + 1;
    }
    return lines;
}

bool starts_with(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

bool ends_with(const std::string& text, const std::string& end)
{
    // The size test must come first: the subtraction would wrap for a shorter text, and compare
    // would throw std::out_of_range.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::vector<std::string> split(const std::string& text, char sep)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(sep, start);
        if (end == std::string::npos)
            end = text.size();
        items.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

std::string joined(const std::vector<std::string>& list)
{
    std::string text;
    for (const std::string& item : list)
        text += (text.empty() ? "" : ";") + item;
    return text;
}

std::string lowered(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace text
