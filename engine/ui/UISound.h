#pragma once
// Short interface sounds that belong to no scene object (a button's click, a
// locked card's bump): played once on one shared source in the persistent
// scene, so a scene change in the same frame does not cut them.
#include <string>

namespace ty {

class AudioSource;

namespace UISound {
// Plays the clip (a patch name) once; nothing without a running engine.
void Play(const std::string& clip);
// The shared source, made on first use; null without a running engine.
AudioSource* Source();
}  // namespace UISound

}  // namespace ty
