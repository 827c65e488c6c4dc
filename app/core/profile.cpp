/*
 * Keeps settings as a map of sections, each a map of keys to text. The constructor parses the file
 * into it, the getters and setters work on the map alone, and only save() writes to disk. Lines
 * that are neither a section nor key=value are dropped on reading, comments among them, so a save
 * leaves them out.
 */
#include "app/core/profile.h"

#include <cstdlib>
#include <fstream>

#include "app/core/paths.h"

namespace app {

namespace {

std::string trimmed(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return "";
    const size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

}  // namespace

Profile::Profile(std::string path) : path_(std::move(path)) {
    std::ifstream in(path_);
    std::string section;
    for (std::string line; std::getline(in, line);) {
        // Takes off the \r of a CRLF line too, which would otherwise hide the closing bracket of a
        // section.
        line = trimmed(line);
        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        // The first = divides the line: "a = b=c" gives key a and value b=c. A repeated key keeps
        // its last value.
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        sections_[section][trimmed(line.substr(0, equals))] = trimmed(line.substr(equals + 1));
    }
}

int Profile::getInt(const std::string& section, const std::string& key, int fallback) const {
    const std::string text = getString(section, key, "");
    if (text.empty()) return fallback;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Text with anything after the digits, such as 12x, yields the fallback, not 12.
    return end && *end == '\0' ? int(value) : fallback;
}

std::string Profile::getString(const std::string& section, const std::string& key,
                               const std::string& fallback) const {
    const auto s = sections_.find(section);
    if (s == sections_.end()) return fallback;
    const auto k = s->second.find(key);
    return k == s->second.end() ? fallback : k->second;
}

void Profile::setInt(const std::string& section, const std::string& key, int value) {
    setString(section, key, std::to_string(value));
}

void Profile::setString(const std::string& section, const std::string& key,
                        const std::string& value) {
    sections_[section][key] = value;
}

bool Profile::save() const {
    const size_t slash = path_.rfind('/');
    // No folder is made for a bare file name or a file directly under the root.
    if (slash != std::string::npos && slash > 0) makeFolders(path_.substr(0, slash), 0700);
    std::ofstream out(path_, std::ios::trunc);
    for (const auto& [section, keys] : sections_) {
        out << '[' << section << "]\n";
        for (const auto& [key, value] : keys) out << key << '=' << value << '\n';
        out << '\n';
    }
    return bool(out);
}

Profile userProfile() {
    return Profile(profilePath());
}

}  // namespace app
