#pragma once
// A budget for a loop that must end: so many ticks, and no later than a real-time deadline.
#include <string_view>

class LoopGuard {
  public:
    explicit LoopGuard(float seconds = 0.25f, int maxIterations = 10000);

    // Counts one pass; false (with an error in the log) once the budget is spent. Every later
    // tick fails and logs again. The label names the loop in the message, when given.
    bool Tick(const char* label = nullptr);

    float Deadline() const { return _deadline; }
    int MaxIterations() const { return _maxIterations; }
    int Iterations() const { return _iter; }

  private:
    float _deadline;
    int _maxIterations;
    int _iter = 0;
};
