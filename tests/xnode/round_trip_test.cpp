// Property: a tree whose sibling names do not contain one another reads back from its
// dump unchanged. Trees are random but seeded, so every run checks the same ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "xnode/xnode.h"

namespace {

// Draws from std::mt19937 with a mapping of our own, identical on every standard library.
class Draw {
 public:
  explicit Draw(std::uint32_t seed) : engine_(seed) {}
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(engine_() % n); }
  char from(std::string_view set) { return set[below(static_cast<std::uint32_t>(set.size()))]; }

 private:
  std::mt19937 engine_;
};

// Names the text form can hold: path-safe characters, a ':' past the first character
// (written quoted), or a quoted name with a dot (as a quoted path segment creates).
std::string randomName(Draw& draw) {
  constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
  std::string name;
  const std::uint32_t length = 1 + draw.below(5);
  for (std::uint32_t i = 0; i < length; ++i) name += draw.from(kLetters);
  switch (draw.below(8)) {
    case 0: return name + ":" + draw.from(kLetters);
    case 1: return "'" + name + "." + draw.from(kLetters) + "'";
    case 2: return "\"" + name + ".x\"";
    default: return name;
  }
}

// Any bytes but NUL and the single quote, with the characters that need quoting or
// escapes made frequent. (A value holding both kinds of quote, each followed by a
// character that ends a quoted word, has no exact text form.)
std::string randomValue(Draw& draw) {
  constexpr std::string_view kAwkward = ";\n\r\\{}\"=/*  \t,()[]:.-+0123456789e";
  std::string value;
  const std::uint32_t length = draw.below(4) == 0 ? 0 : 1 + draw.below(12);
  for (std::uint32_t i = 0; i < length; ++i) {
    char c = draw.below(2) == 0 ? draw.from(kAwkward) : static_cast<char>(1 + draw.below(255));
    if (c == '\'') c = '"';
    value += c;
  }
  return value;
}

bool containsOneAnother(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& other : names) {
    if (other.find(name) != std::string::npos || name.find(other) != std::string::npos) return true;
  }
  return false;
}

void grow(XNode node, Draw& draw, int depth) {
  std::vector<std::string> names;
  const std::uint32_t children = depth >= 4 ? 0 : draw.below(depth == 0 ? 6 : 4);
  for (std::uint32_t i = 0; i < children; ++i) {
    std::string name = randomName(draw);
    if (containsOneAnother(names, name)) continue;
    names.push_back(name);
    // Each name is one path segment here: written quoted when it holds a dot.
    XNode child = node[name.c_str()];
    child = randomValue(draw).c_str();
    grow(child, draw, depth + 1);
  }
}

// The tree as text, independent of the dump: names, values and order. Nodes without
// a value anywhere below them carry nothing and have no text form, so they are left out.
std::string describe(XNode node) {
  std::string out = "(";
  for (int i = 0; i < node.count(); ++i) {
    XNode child = node[i];
    const std::string below = describe(child);
    const std::string value(static_cast<const char*>(child));
    if (value.empty() && below == "()") continue;
    out += std::string(child.name(-1)) + "=" + value + below;
  }
  return out + ")";
}

}  // namespace

TEST(XNodeRoundTrip, RandomTreesReadBackFromTheirDump) {
  for (std::uint32_t seed = 1; seed <= 400; ++seed) {
    Draw draw(seed);
    XNode tree;
    grow(tree, draw, 0);
    const std::string text = tree.dump();
    XNode copy;
    copy.parse(text.c_str());
    EXPECT_EQ(describe(copy), describe(tree)) << "seed " << seed << "\n" << text;
  }
}
