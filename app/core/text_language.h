// The user's language for the texts the core builds itself (the information
// text, the messages it formats); English until the window program sets one.
#pragma once

#include <functional>
#include <string>

namespace app {

// The text in the user's language, as UTF-8 as the texts hold it.
using TextLanguage = std::function<std::string(const char* english)>;
void setTextLanguage(TextLanguage language);

std::string inUserLanguage(const char* english);
// printf-style formatting of a pattern in the user's language; the checks
// of the arguments are against the English one.
std::string formatInUserLanguage(const char* english, ...) __attribute__((format(printf, 1, 2)));

}  // namespace app
