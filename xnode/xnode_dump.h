// Writes the text form of a subtree, which XNodeParser reads back into the same tree.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class IXNode;

// The text of `node`'s subtree: one line "name = value" per node with a value, nested
// nodes inside " = {" ... "}", one blank of indent per level up to 64 (deeper levels
// are indented as level 64), lines ending in CR LF, and a node with a single child and
// no value written as a dotted chain.
std::string dumpTree(const IXNode& node);
// The same text handed to `sink` piece by piece as it is made (a line or less at a time).
void writeTree(const IXNode& node, const std::function<void(std::string_view)>& sink);

// A name as written: quoted with '"' when it holds ':' or '.', unless it already carries
// the quotes that keep its dots inside one path segment.
std::string writtenName(std::string_view name);

// A value as written before `lineEnd` ("\r\n", or " {\r\n" when a scope follows): as it
// is when it reads back unchanged, else with escapes, else quoted with escapes.
std::string writtenValue(std::string_view value, std::string_view lineEnd);
