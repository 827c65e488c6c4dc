#include "app/core/text_language.h"

namespace app {

namespace {
TextLanguage& language() {
    static TextLanguage chosen;
    return chosen;
}
}  // namespace

void setTextLanguage(TextLanguage chosen) {
    language() = std::move(chosen);
}

std::string inUserLanguage(const char* english) {
    return language() ? language()(english) : english;
}

}  // namespace app
