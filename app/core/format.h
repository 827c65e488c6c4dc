// printf-style formatting into a std::string.
#pragma once

#include <cstdarg>
#include <string>

namespace app {

std::string vformat(const char* pattern, va_list args);
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

}  // namespace app
