// The words of the dialogs' list fields: entries split at ';', each entry
// split at blanks, as "joint w h d x y z; ..." and "state when first last; ...".
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace movegraph {

inline std::vector<std::string> Entries(const std::string& text) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, ';')) parts.push_back(part);
    return parts;
}

inline std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

}  // namespace movegraph
