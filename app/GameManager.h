#pragma once
// Flags shared by several scenes' components during one run. A plain object,
// made on first use and kept for the whole process.

class GameManager {
 public:
  static GameManager* Instance();
  static inline GameManager* instance = nullptr;

  // The ad loading panel is up: level controllers skip their per-frame work.
  bool ForUi = false;
  // A drive controller has started during this run.
  bool CarStp = false;
};
