// A renderer for the view's frame steps: it counts them, answers with scripted results
// and hands out no usable device context.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "common/null_render.h"

class FrameRender : public NullRender {
 public:
  int IsValid() override { return valid; }
  int IsFullscreen() override { return fullscreen; }
  long Restore() override { return Step("Restore"); }
  long ClearRender() override { return Step("ClearRender"); }
  long Blit() override { return Step("Blit"); }
  long GetDC(HDC& dc) override {
    // The handle stays null even when the scripted result is 0, so success here never means there
    // is something to draw on.
    dc = nullptr;
    return Step("GetDC");
  }
  void ReleaseDC() override { Step("ReleaseDC"); }
  long OnMove() override { return Step("OnMove"); }
  long OnResize() override { return Step("OnResize"); }
  long FlipToGDI(int toGdi) override { return Step(toGdi ? "FlipToGDI(1)" : "FlipToGDI(0)"); }
  const char* GetLastErrorText() override { return lastError.c_str(); }

  int Count(const std::string& step) const {
    int n = 0;
    for (const std::string& s : steps) n += s == step;
    return n;
  }

  int valid = 1;
  int fullscreen = 0;
  // Keyed by the exact step text, so the two flips can be scripted apart: an entry for
  // "FlipToGDI(0)" leaves "FlipToGDI(1)" succeeding.
  std::map<std::string, long> results;
  std::string lastError;
  std::vector<std::string> steps;

 private:
  // Records the step before looking up its result, so failed calls are counted too. Each step
  // rewrites lastError, and a later success clears the text of an earlier failure.
  long Step(const std::string& step) {
    steps.push_back(step);
    const auto found = results.find(step);
    const long result = found == results.end() ? 0 : found->second;
    lastError = result != 0 ? "device says no" : "";
    return result;
  }
};
