// What the tests of the install tree share: where it is, its files, and the
// usage texts and options of the tools as the tools themselves print them.
#pragma once

#include <string>
#include <vector>

// A path below the staged prefix, such as "bin/velutto-tool".
std::string installed(const std::string& relative);
std::string readText(const std::string& path);

// What the tool prints when called without files: its usage text (run in an
// empty folder, as the build's catalogue does; a tool that does its job
// without arguments is asked with -h).
std::string usageText(const std::string& tool);
// Every "-name" a usage text offers: at the start of a line or a word, or
// opening a bracket of its own ("[-quiet]", not the range "c[-d]").
std::vector<std::string> optionsOf(const std::string& usage);
// The names of every tool and every command velutto-tool runs.
std::vector<std::string> toolAndCommandNames();
