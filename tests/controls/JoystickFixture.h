#pragma once
// Joysticks built in code on a 1920x1080 screen, where one canvas unit is
// one pixel and a stick's local point maps exactly onto the screen.
#include <string>

#include "controls/Joystick.h"
#include "tests/engine/UIFixture.h"

namespace ty::test {

// Screen point of a local offset from the centre of a stick placed at pos.
inline Vec2 AtStick(Vec2 pos, Vec2 local) {
  return {960 + pos.x + local.x, 540 + pos.y + local.y};
}

// A stick of the given class: the background on its own object, the knob
// its first child.
inline Joystick* AddJoystick(Scene& s, GameObject* canvas, const std::string& type,
                             const std::string& name, Vec2 pos, Vec2 size = {200, 200}) {
  GameObject* g = MakeRect(s, name, canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size});
  AddImage(g);
  AddImage(MakeRect(s, name + "Knob", g,
                    {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size * 0.4f}));
  const TypeInfo* t = TypeRegistry::Get().Find(type);
  EXPECT_NE(t, nullptr) << type;
  return t ? static_cast<Joystick*>(g->AddComponent(*t)) : nullptr;
}

inline Vec2 KnobAt(const Joystick& j) {
  return j.transform().GetChild(0)->gameObject()->GetComponent<RectTransform>()->anchoredPosition;
}

class JoystickTest : public UITest {
 protected:
  void SetUp() override { UseScreen(1920, 1080); }
};

}  // namespace ty::test
