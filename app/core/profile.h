// The settings file velutto.ini: sections of key=value lines, read whole
// and written whole.
#pragma once

#include <map>
#include <string>

namespace app {

class Profile {
public:
    // Reads the file; a missing file is an empty profile.
    explicit Profile(std::string path);

    int getInt(const std::string& section, const std::string& key, int fallback) const;
    std::string getString(const std::string& section, const std::string& key,
                          const std::string& fallback) const;
    void setInt(const std::string& section, const std::string& key, int value);
    void setString(const std::string& section, const std::string& key, const std::string& value);
    // Writes the file, making its folder; false when that failed.
    bool save() const;

private:
    std::string path_;
    std::map<std::string, std::map<std::string, std::string>> sections_;
};

// The user's profile, "Settings" and "Init" as the program keeps them.
Profile userProfile();

}  // namespace app
