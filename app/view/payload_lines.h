// The message monitor's overlay as text: the chosen message's path and its last payload
// decoded by the kind its path names, one entry per line of the view.
#pragma once

#include <string>
#include <vector>

class PathTree;

struct MonitorLine {
  int x;
  int y;
  std::string text;
};

// The lines for `node` in a view `height` pixels high: the header at (10, 30), then the
// payload's elements from y = 90 in steps of 20, "..." after them when some were left
// out. Every read stays inside the payload.
std::vector<MonitorLine> MonitorLines(const PathTree& node, int height);

// " -0001.250": the sign, then the value's thousandths as whole and fraction.
std::string MonitorTime(float value);
