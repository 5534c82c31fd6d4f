// The sound patches. Each fills a buffer of its fixed length; loops are built
// so that their end runs into their start: periodic parts have a whole number
// of cycles in the loop, noise goes through circular filters, and note tails
// wrap around to the beginning.
#include "engine/audio/Patches.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/audio/Synth.h"

namespace ty::synth {

namespace {

double T(size_t i) {
  return static_cast<double>(i) / kRate;
}

// ---- Engines -------------------------------------------------------------------

// One cylinder firing: a damped resonance of the exhaust plus a puff of noise.
void AddFiring(Buffer& b, size_t at, float amp, double resonanceHz, double tau, Rng& rng,
               OnePole& puffFilter) {
  // Six time constants per firing: at idle that is 0.18 s, while firings come about 0.07 s apart,
  // so neighbouring ones overlap and add up.
  const size_t len = Samples(tau * 6);
  for (size_t k = 0; k < len; ++k) {
    double t = T(k);
    // The 2 ms rise matters for the noise, which unlike the sines doesn't start from zero.
    float env = Decay(t, tau) * std::min(1.0f, static_cast<float>(t / 0.002));
    float body = static_cast<float>(std::sin(kTau * resonanceHz * t) +
                                    0.35 * std::sin(kTau * resonanceHz * 2.02 * t));
    float puff = puffFilter.Low(rng.Noise()) * 1.6f;
    AddWrapped(b, at + k, amp * env * (0.75f * body + 0.45f * puff));
  }
}

// A running engine as a loop: firings at a whole number per second (the loop
// is one second long), their strength varying in a pattern that repeats.
void EngineLoop(Buffer& b, int firesPerSecond, double resonanceHz, double tau, int humHz, float hum,
                uint32_t seed) {
  // A fixed seed makes the clip the same on each run. Strength, resonance and puffs draw from this
  // one sequence, so an added or moved draw changes all that follows.
  Rng rng(seed);
  OnePole puff(700);
  const size_t n = b.size();
  for (int f = 0; f < firesPerSecond; ++f) {
    // Multiplies before dividing, so rounding doesn't build up over the loop: with 22050 samples
    // and 34 firings, the first steps land at 0, 648 and 1297.
    size_t at = n * static_cast<size_t>(f) / static_cast<size_t>(firesPerSecond);
    float amp = 0.8f + 0.2f * rng.Uniform(-1, 1) + (f % 4 == 0 ? 0.15f : 0.0f);
    AddFiring(b, at, amp, resonanceHz * (1 + 0.03 * rng.Noise()), tau, rng, puff);
  }
  Buffer rumble(n);
  for (auto& x : rumble) x = rng.Noise();
  OnePole lp(180);
  Circular(rumble, [&](float x) { return lp.Low(x); });
  for (size_t i = 0; i < n; ++i) {
    // humHz is an integer, so the hum and its octave both close on themselves after one second: 28
    // Hz makes 28 and 56 cycles.
    double t = T(i);
    b[i] +=
        hum * static_cast<float>(std::sin(kTau * humHz * t) + 0.4 * std::sin(kTau * humHz * 2 * t));
    b[i] += 0.9f * rumble[i];
  }
}

void EngineIdle(Buffer& b) {
  EngineLoop(b, 14, 105, 0.030, 28, 0.22f, 11);
}
void EngineRun(Buffer& b) {
  // Against idle, firings come more than twice as often and each dies away in about half the time.
  EngineLoop(b, 34, 150, 0.016, 68, 0.18f, 12);
}

void EngineStart(Buffer& b) {
  const size_t n = b.size();
  Rng rng(13);
  // The starter motor turns the engine over against its compression strokes.
  Osc whine, crank;
  OnePole whineFilter(900);
  // Cranking fades out from 0.75 to 0.85 s while the firings begin at 0.55 s, so the two stages
  // overlap for 0.3 s.
  const double crankEnd = 0.75;
  for (size_t i = 0; i < n; ++i) {
    double t = T(i);
    if (t > crankEnd + 0.1) break;
    whine.Step(170 + 25 * std::min(1.0, t / crankEnd));
    crank.Step(6.5);
    // A squared raised cosine: 1 at the top of each stroke, 0 midway between. The mix below keeps
    // 0.4 of the whine even there, so the motor pulses without cutting out.
    float strokes = static_cast<float>(std::pow(0.5 + 0.5 * std::cos(kTau * crank.phase), 2.0));
    float fade = t < 0.02 ? static_cast<float>(t / 0.02)
                          : (t > crankEnd ? static_cast<float>(1 - (t - crankEnd) / 0.1) : 1.0f);
    b[i] += 0.35f * fade * (0.4f + 0.6f * strokes) * whineFilter.Low(whine.Saw());
  }
  // Then it catches: firings speed up, overshoot and settle at idle.
  OnePole puff(700);
  double t = 0.55;
  float amp = 0.6f;
  while (t < 1.55) {
    double u = (t - 0.55) / 1.0;
    // Climbs from 6 to 27 firings a second at u = 0.35, then falls to 14 by u = 0.85. That is the
    // rate of EngineIdle, so the idle loop can follow; change the two together.
    double rate = u < 0.35 ? 6 + 60 * u : 27 - 13 * std::min(1.0, (u - 0.35) / 0.5);
    // Strength grows from 0.6 to its cap of 1.2 at u = 0.3, then drops from u = 0.8 to half of
    // that at the end.
    amp = static_cast<float>(std::min(1.2, 0.6 + 2.0 * u) * (u > 0.8 ? 1 - (u - 0.8) * 2.5 : 1.0));
    AddFiring(b, Samples(t), std::max(0.0f, amp), 110 + 40 * (u < 0.35 ? u / 0.35 : 1.0), 0.028,
              rng, puff);
    // The step is the current firing interval, from about 167 ms at first to 37 ms at the fastest.
    t += 1.0 / rate;
  }
}

// ---- Short effects ------------------------------------------------------------------

void Click(Buffer& b) {
  Rng rng(21);
  OnePole lp(5000);
  for (size_t i = 0; i < b.size(); ++i) {
    double t = T(i);
    // Three layers with their own decays: a high tone, a lower one that rings longest, and a 2 ms
    // tick of noise for the attack.
    b[i] = Decay(t, 0.006) * static_cast<float>(std::sin(kTau * 2200 * t)) * 0.8f +
           Decay(t, 0.015) * static_cast<float>(std::sin(kTau * 880 * t)) * 0.35f +
           Decay(t, 0.002) * lp.Low(rng.Noise()) * 0.5f;
  }
}

// A soft, low "uh-uh": two round notes stepping down, for something that
// cannot be opened yet.
void Locked(Buffer& b) {
  Osc o;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = T(i);
    const bool second = t >= 0.16;
    // Time restarts with the second note, so its envelope rises from zero again and hides the
    // change of pitch. The one oscillator runs on, which avoids a jump in phase.
    const double local = second ? t - 0.16 : t;
    o.Step(second ? 196 : 262);
    float env = std::min(1.0f, static_cast<float>(local / 0.01)) * Decay(local, 0.07);
    b[i] = 0.7f * env * (o.Sine() + 0.15f * static_cast<float>(std::sin(2 * kTau * o.phase)));
  }
}

void Pop(Buffer& b) {
  Osc o;
  for (size_t i = 0; i < b.size(); ++i) {
    double t = T(i);
    // Pitch sweeps up from 320 Hz towards 1270 Hz, passing about 920 Hz at 0.03 s.
    o.Step(320 + 950 * (1 - std::exp(-t / 0.03)));
    float env = std::min(1.0f, static_cast<float>(t / 0.003)) * Decay(t, 0.04);
    b[i] = env * (o.Sine() + 0.2f * static_cast<float>(std::sin(2 * kTau * o.phase)));
  }
}

void Clunk(Buffer& b) {
  Rng rng(31);
  Osc thump;
  OnePole lp(2200);
  const double partials[] = {523, 1187, 1764};
  for (size_t i = 0; i < b.size(); ++i) {
    double t = T(i);
    // The thump falls from 150 Hz towards 70 Hz. The three partials above it aren't whole
    // multiples of one another, which gives a metallic ring, and the higher ones die sooner: 0.05,
    // 0.025 and about 0.017 s.
    thump.Step(70 + 80 * std::exp(-t / 0.05));
    float v = Decay(t, 0.07) * thump.Sine();
    for (size_t k = 0; k < 3; ++k)
      v += 0.14f * Decay(t, 0.05 / (1 + static_cast<double>(k))) *
           static_cast<float>(std::sin(kTau * partials[k] * t));
    v += Decay(t, 0.006) * lp.Low(rng.Noise()) * 0.9f;
    b[i] = v * std::min(1.0f, static_cast<float>(t / 0.001));
  }
}

void Explosion(Buffer& b) {
  Rng rng(41);
  Svf body;
  Osc boom;
  const size_t n = b.size();
  for (size_t i = 0; i < n; ++i) {
    double t = T(i);
    // The filter closes as the blast ages, from 3950 Hz at first to about 1550 Hz at 0.3 s and on
    // towards 150 Hz, so the noise turns from a crack into a rumble.
    body.Set(150 + 3800 * std::exp(-t / 0.3), 0.8);
    float attack = std::min(1.0f, static_cast<float>(t / 0.004));
    float rumble = body.Low(rng.Noise()) * Decay(t, 0.5) * 1.4f;
    boom.Step(28 + 40 * std::exp(-t / 0.2));
    float low = boom.Sine() * Decay(t, 0.35) * 0.8f;
    // A straight fade from 1.5 s to zero at 1.8 s, the length of this patch; a change to either
    // needs the other.
    float tail = t > 1.5 ? static_cast<float>(std::max(0.0, 1 - (t - 1.5) / 0.3)) : 1.0f;
    b[i] = attack * tail * (rumble + low);
  }
  // Debris: little crackles in the first second, fewer as it settles.
  for (int k = 0; k < 26; ++k) {
    // The power pushes crackles towards the start: a draw of 0.5 becomes 0.33 and lands at about
    // 0.35 s, not 0.5 s.
    const double start = 0.05 + 0.9 * std::pow(rng.Uniform(0, 1), 1.6f);
    Svf crackle(rng.Uniform(1500, 4000), 1.2);
    const float amp = 0.5f * Decay(start, 0.5);
    const size_t at = Samples(start);
    // Cut at the end of the buffer instead of wrapped, since this clip doesn't loop.
    for (size_t i = 0; i < Samples(0.015) && at + i < n; ++i)
      b[at + i] += amp * Decay(T(i), 0.003) * crackle.Band(rng.Noise()) * 2.0f;
  }
}

void Crush(Buffer& b) {
  Rng rng(51);
  const size_t n = b.size();
  // Grains of cracking stone: short noise bursts, dense at first.
  for (double t = 0.0; t < 0.85;) {
    Svf grain(rng.Uniform(900, 3200), 1.5);
    const double tau = rng.Uniform(0.004f, 0.012f);
    const float amp = rng.Uniform(0.4f, 1.0f) * static_cast<float>(1 - t / 1.0);
    const size_t at = Samples(t), len = Samples(tau * 5);
    for (size_t k = 0; k < len && at + k < n; ++k)
      b[at + k] += amp * Decay(T(k), tau) * grain.Band(rng.Noise()) * 2.0f;
    t += t < 0.45 ? rng.Uniform(0.006f, 0.02f) : rng.Uniform(0.02f, 0.07f);
  }
  Osc grind;
  OnePole lp(400);
  for (size_t i = 0; i < n; ++i) {
    double t = T(i);
    // The pitch sways between 40 and 52 Hz three times a second, so the grinding doesn't sound
    // like a steady tone.
    grind.Step(46 + 6 * std::sin(kTau * 3 * t));
    // Reaches zero at 0.95 s, a little before the clip's end at 1.0 s.
    float env = std::min(1.0f, static_cast<float>(t / 0.02)) *
                static_cast<float>(std::max(0.0, 1 - t / 0.95));
    b[i] += 0.45f * env * lp.Low(grind.Saw());
    b[i] += 0.6f * Decay(t, 0.05) * static_cast<float>(std::sin(kTau * 65 * t));  // the first bite
  }
}

void Cheer(Buffer& b) {
  Rng rng(61);
  const size_t n = b.size();
  // Adds one note, with 0.25 s of release after its length. The longest ends at 0.30 + 1.05 + 0.25
  // = 1.60 s, inside the 1.7 s patch.
  auto note = [&](double start, double length, double midi, float amp) {
    Osc o;
    OnePole lp(3000);
    const double hz = MidiHz(midi);
    for (size_t i = Samples(start); i < n; ++i) {
      double t = T(i) - start;
      float env = Adsr(t, length, 0.008, 0.08, 0.7, 0.25);
      if (t > length + 0.25) break;
      // Vibrato of 0.4 percent that grows over the first 0.2 s, so the short fanfare notes stay
      // nearly straight and the held chord shimmers.
      o.Step(hz * (1 + 0.004 * std::sin(kTau * 5.5 * t) * std::min(1.0, t / 0.2)));
      b[i] += amp * env * (0.7f * o.Triangle() + 0.3f * lp.Low(o.Square()));
    }
  };
  // A rising fanfare, then a bright chord.
  note(0.00, 0.10, 72, 0.5f);
  note(0.10, 0.10, 76, 0.5f);
  note(0.20, 0.10, 79, 0.5f);
  note(0.30, 1.05, 84, 0.55f);
  note(0.30, 1.05, 88, 0.3f);
  note(0.30, 1.05, 79, 0.3f);
  note(0.30, 1.05, 60, 0.35f);
  // Sparkles over the chord.
  for (int k = 0; k < 14; ++k) {
    double start = 0.32 + 1.0 * k / 14.0 + rng.Uniform(0, 0.04f);
    // Picks one of five pitches a whole tone apart, MIDI 96 to 104.
    double hz = MidiHz(96 + (rng.NextU() % 5) * 2);
    for (size_t i = Samples(start); i < n && T(i) < start + 0.3; ++i) {
      double t = T(i) - start;
      b[i] += 0.12f * Decay(t, 0.06) * static_cast<float>(std::sin(kTau * hz * t));
    }
  }
}

// ---- Loops of noise and tone ----------------------------------------------------------

void WaterJet(Buffer& b) {
  Rng rng(71);
  const size_t n = b.size();
  Buffer hiss(n), body(n);
  for (size_t i = 0; i < n; ++i) {
    hiss[i] = rng.Noise();
    body[i] = rng.Noise();
  }
  Svf band(1100, 0.9);
  OnePole top(3500);
  // The band filter runs before the low-pass, both carrying their state across the seam through
  // Circular, so the hiss has no click where it repeats.
  Circular(hiss, [&](float x) { return top.Low(band.Band(x)); });
  OnePole low(260);
  Circular(body, [&](float x) { return low.Low(x); });
  // Taken from the buffer, not written as a number, so the wobbles still close if the patch length
  // changes. At 2 s they run at 1 and 3.5 Hz.
  const double loop = static_cast<double>(n) / kRate;
  for (size_t i = 0; i < n; ++i) {
    double t = T(i);
    // Wobbles with a whole number of cycles per loop.
    float wobble = static_cast<float>(1 + 0.15 * std::sin(kTau * (2 / loop) * t) +
                                      0.08 * std::sin(kTau * (7 / loop) * t));
    b[i] = wobble * (1.3f * hiss[i] + 2.2f * body[i]);
  }
}

void Spray(Buffer& b) {
  Rng rng(81);
  const size_t n = b.size();
  for (auto& x : b) x = rng.Noise();
  OnePole lowCut(2600), topCut(7500);
  // Filtered in place: the high-pass takes away what lies below about 2600 Hz and the low-pass
  // softens what lies above 7500 Hz.
  Circular(b, [&](float x) { return topCut.Low(lowCut.High(x)); });
  const double loop = static_cast<double>(n) / kRate;
  for (size_t i = 0; i < n; ++i)
    b[i] *= static_cast<float>(1 + 0.12 * std::sin(kTau * (6 / loop) * T(i)));
}

void Siren(Buffer& b) {
  // Two tones, high then low, gliding briefly between them. The frequency is
  // scaled by a hair so that the loop holds a whole number of cycles.
  const size_t n = b.size();
  const double hi = 784, lo = 587, glide = 0.04, half = 0.5;
  std::vector<double> hz(n);
  double cycles = 0;
  for (size_t i = 0; i < n; ++i) {
    // One high and low pair lasts 1 s, so the 2 s patch holds two whole pairs and the pattern
    // closes as well as the phase.
    double u = std::fmod(T(i), 2 * half);
    double target = u < half ? hi : lo;
    // The tone just left. At the start of the loop that is the low one, where the end of the loop
    // stopped, so the glide carries over the seam.
    double from = u < half ? lo : hi;
    double into = u < half ? u : u - half;
    hz[i] = into < glide ? from + (target - from) * (into / glide) : target;
    cycles += hz[i] / kRate;
  }
  // Stretches the whole tune to the nearest cycle: 1370.6 cycles would be scaled by 1371 / 1370.6,
  // about 0.03 percent, far too little to hear.
  const double scale = std::round(cycles) / cycles;
  Osc o;
  for (size_t i = 0; i < n; ++i) {
    o.Step(hz[i] * scale);
    b[i] = 0.75f * o.Triangle() + 0.25f * static_cast<float>(std::sin(2 * kTau * o.phase));
  }
}

void Drill(Buffer& b) {
  Rng rng(91);
  const size_t n = b.size();
  Buffer grit(n);
  for (auto& x : grit) x = rng.Noise();
  Svf band(2200, 1.2);
  Circular(grit, [&](float x) { return band.Band(x); });
  Osc motor, low;
  OnePole lp(1500);
  Buffer tone(n);
  for (size_t i = 0; i < n; ++i) {
    // 220 and 110 Hz are whole cycles in the 1 s loop, as are the 24 blows; other values must keep
    // to that or the seam clicks.
    motor.Step(220);
    low.Step(110);
    tone[i] = 0.5f * motor.Saw() + 0.35f * low.Square();
  }
  Circular(tone, [&](float x) { return lp.Low(x); });
  for (size_t i = 0; i < n; ++i) {
    double t = T(i);
    // The hammer: 24 blows a second.
    float blow = static_cast<float>(std::pow(0.5 + 0.5 * std::cos(kTau * 24 * t), 3.0));
    // The motor never drops below 0.6 of its level, while the grit is heard only around the blows.
    b[i] = tone[i] * (0.6f + 0.4f * blow) + grit[i] * 1.5f * blow;
  }
}

// ---- Music ------------------------------------------------------------------------

// A cheerful tune in C major, 120 beats a minute, 16 bars: a square-ish lead
// with a soft echo, a bouncing triangle bass, off-beat chords and light drums.
void Music(Buffer& b) {
  // A beat of 0.5 s makes a bar 2 s and 16 bars 32 s, the length in the patch table. Changing the
  // tempo or the number of bars means changing that too.
  constexpr double kBeat = 0.5;
  const size_t n = b.size();
  struct Note {
    int midi;  // 0: rest
    double beats;
  };
  // One row per bar, each adding up to 4 beats. Every bar starts at its own fixed time, so a row
  // with the wrong sum overlaps or leaves a gap there without shifting the later ones.
  static const std::vector<std::vector<Note>> melody = {
      {{76, 1}, {79, 1}, {84, 1}, {79, 1}},
      {{81, 1}, {79, 1}, {76, 1}, {72, 1}},
      {{77, 1}, {81, 1}, {79, 0.5}, {77, 0.5}, {76, 1}},
      {{74, 1}, {76, 0.5}, {77, 0.5}, {79, 2}},
      {{76, 1}, {79, 1}, {84, 1}, {88, 1}},
      {{86, 1}, {84, 1}, {81, 2}},
      {{77, 0.5}, {79, 0.5}, {81, 1}, {79, 1}, {77, 1}},
      {{74, 1}, {76, 1}, {74, 2}},
      {{81, 1.5}, {79, 0.5}, {77, 1}, {81, 1}},
      {{79, 1.5}, {77, 0.5}, {76, 1}, {74, 1}},
      {{76, 0.5}, {77, 0.5}, {79, 1}, {84, 1}, {79, 1}},
      {{81, 1}, {84, 1}, {76, 2}},
      {{77, 1}, {81, 1}, {84, 1}, {81, 1}},
      {{79, 1}, {83, 1}, {86, 1}, {83, 1}},
      {{84, 1}, {79, 1}, {76, 1}, {79, 1}},
      {{84, 2}, {0, 2}},
  };
  // Chords per bar: root (bass), fifth (bass), triad.
  struct Chord {
    int root, fifth;
    std::array<int, 3> triad;
  };
  const Chord C{48, 55, {60, 64, 67}}, Am{45, 52, {57, 60, 64}}, F{41, 48, {53, 57, 60}},
      G{43, 50, {55, 59, 62}};
  const Chord bars[16] = {C, Am, F, G, C, Am, F, G, F, G, C, Am, F, G, C, C};

  auto lead = [&](double start, double length, int midi, float amp) {
    Osc o;
    OnePole lp(2300);
    // Sounds for 88 percent of the written length, so repeated notes stay apart: a one-beat note
    // is held for 0.44 s.
    const double hz = MidiHz(midi), gate = length * 0.88;
    for (size_t k = 0;; ++k) {
      double t = T(k);
      if (t > gate + 0.09) break;
      // Vibrato sets in after 0.12 s and is full at 0.32 s, so half-beat notes, over by 0.31 s,
      // never reach its full depth.
      double vib =
          1 + 0.003 * std::sin(kTau * 5.2 * t) * std::min(1.0, std::max(0.0, t - 0.12) / 0.2);
      o.Step(hz * vib);
      float env = Adsr(t, gate, 0.008, 0.12, 0.55, 0.09);
      AddWrapped(b, Samples(start) + k,
                 amp * env * (0.6f * lp.Low(o.Square()) + 0.4f * o.Triangle()));
    }
  };
  auto tri = [&](double start, double length, int midi, float amp, double decay) {
    Osc o;
    const double hz = MidiHz(midi);
    for (size_t k = 0;; ++k) {
      double t = T(k);
      // The loop has no other end: it runs through the note and its 0.06 s release. AddWrapped
      // takes any index past the buffer back to the start.
      if (t > length + 0.06) break;
      o.Step(hz);
      float env = Adsr(t, length, 0.005, decay, 0.6, 0.06);
      AddWrapped(b, Samples(start) + k, amp * env * o.Triangle());
    }
  };

  for (int bar = 0; bar < 16; ++bar) {
    const double barStart = bar * 4 * kBeat;
    double t = barStart;
    for (const Note& note : melody[static_cast<size_t>(bar)]) {
      const double len = note.beats * kBeat;
      if (note.midi) {
        lead(t, len, note.midi, 0.32f);
        lead(t + 0.75 * kBeat, len, note.midi, 0.07f);  // echo, wrapping round the loop
      }
      // Also for rests, so the next note keeps its place.
      t += len;
    }
    const Chord& ch = bars[bar];
    for (int beat = 0; beat < 4; ++beat) {
      const double bt = barStart + beat * kBeat;
      // Root and fifth take turns. With its release a bass note lasts 0.48 s, just under a beat,
      // so it is gone before the next.
      tri(bt, 0.42, beat % 2 == 0 ? ch.root : ch.fifth, 0.32f, 0.2);
      if (beat % 2 == 1)
        for (int m : ch.triad) tri(bt, 0.18, m, 0.07f, 0.08);
    }
  }

  // Drums: a soft kick on beats one and three, a light tick on the off-beats.
  Rng rng(101);
  const int beats = 16 * 4;
  for (int beat = 0; beat < beats; ++beat) {
    const size_t at = Samples(beat * kBeat);
    if (beat % 2 == 0) {
      // A fresh oscillator for each kick, so all start at the same phase and sound alike; the
      // ticks draw on one running rng and differ slightly.
      Osc k;
      for (size_t i = 0; i < Samples(0.25); ++i) {
        double t = T(i);
        k.Step(48 + 80 * std::exp(-t / 0.03));
        AddWrapped(b, at + i, 0.18f * Decay(t, 0.07) * k.Sine());
      }
    }
    OnePole hp(6000);
    // Half a beat, 0.25 s, after the beat itself.
    const size_t tick = at + Samples(kBeat / 2);
    for (size_t i = 0; i < Samples(0.05); ++i)
      AddWrapped(b, tick + i, 0.07f * Decay(T(i), 0.012) * hp.High(rng.Noise()));
  }
  (void)n;
}

}  // namespace

const std::vector<Patch>& Patches() {
  // Name, seconds, whether it loops, peak level, render function. The peak sets the final
  // loudness, so gains inside a render only balance its own layers. Lookup takes the first match,
  // so names must be unique. A loop's length must suit the whole cycles its render counts on.
  static const std::vector<Patch> table = {
      {"engine_idle", 1.0, true, 0.50f, EngineIdle},
      {"engine_run", 1.0, true, 0.55f, EngineRun},
      {"engine_start", 1.6, false, 0.60f, EngineStart},
      {"click", 0.06, false, 0.50f, Click},
      {"pop", 0.18, false, 0.60f, Pop},
      {"locked", 0.40, false, 0.45f, Locked},
      {"clunk", 0.40, false, 0.70f, Clunk},
      {"water_jet", 2.0, true, 0.45f, WaterJet},
      {"spray", 1.0, true, 0.35f, Spray},
      {"siren", 2.0, true, 0.40f, Siren},
      {"explosion", 1.8, false, 0.80f, Explosion},
      {"crush", 1.0, false, 0.70f, Crush},
      {"drill", 1.0, true, 0.45f, Drill},
      {"cheer", 1.7, false, 0.60f, Cheer},
      {"music", 32.0, true, 0.45f, Music},
  };
  return table;
}

}  // namespace ty::synth
