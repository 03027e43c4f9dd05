#pragma once

// Text and files, as every part of the tests reads them.

#include <string>
#include <vector>

namespace text {

// A file read whole, false where it cannot be read; a text's lines, the
// last one without its newline; whether a text starts or ends so.
bool read_file(const std::string& path, std::string& text);
std::vector<std::string> lines_of(const std::string& text);
bool starts_with(const std::string& text, const std::string& start);
bool ends_with(const std::string& text, const std::string& end);
// Splits text at sep, an empty text into no item; joins a list with ;.
std::vector<std::string> split(const std::string& text, char sep);
std::string joined(const std::vector<std::string>& list);
// The text in lower case, letter by letter in the C locale.
std::string lowered(std::string text);

}  // namespace text
