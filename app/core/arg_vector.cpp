/*
 * Keeps the words of a command line as strings and rebuilds the pointer array from them on each
 * argv() call, because adding a word can move the strings that the old pointers led to.
 */
#include "app/core/arg_vector.h"

#include <cstdarg>

#include "app/core/format.h"

namespace app {

void ArgVector::reset(const std::string& toolName) {
    args_.assign(1, toolName);
    pointers_.clear();
}

void ArgVector::add(const std::string& argument) {
    args_.push_back(argument);
}

void ArgVector::addf(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    add(vformat(pattern, args));
    va_end(args);
}

char** ArgVector::argv() {
    pointers_.clear();
    for (std::string& argument : args_) pointers_.push_back(argument.data());
    // The closing null pointer ends the array as main expects it; argc() does not count it.
    pointers_.push_back(nullptr);
    return pointers_.data();
}

std::string ArgVector::commandLine() const {
    std::string line = args_.front();
    for (size_t i = 1; i < args_.size(); ++i) line += " " + args_[i];
    return line + "\n";
}

ArgVector& programArgVector() {
    static ArgVector vector;
    return vector;
}

}  // namespace app
