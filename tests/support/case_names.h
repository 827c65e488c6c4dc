// The names of the cases of a table as the names of their tests: letters
// and digits kept, everything else an underscore.
#pragma once

#include <cctype>
#include <string>

inline std::string testNameOf(std::string name) {
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// The name generator of a parameterized suite whose cases have a name.
struct CaseName {
    template <class TestInfo>
    std::string operator()(const TestInfo& test) const {
        return testNameOf(test.param.name);
    }
};
