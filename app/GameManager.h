#pragma once
// Flags shared by several scenes' components during one run. A plain object,
// made on first use and kept for the whole process.

class GameManager {
 public:
  // Asked by every level controller every frame: the made one inline.
  static GameManager* Instance() { return instance ? instance : Make(); }
  static inline GameManager* instance = nullptr;

  // The ad loading panel is up: level controllers skip their per-frame work.
  bool ForUi = false;
  // A drive controller has started during this run.
  bool CarStp = false;

 private:
  static GameManager* Make();
};
