// The music's instruments: every sample synthesised from sines and seeded noise.

#include "tools/mkmedia/music_xm.h"

#include "math/pi.h"

#include <algorithm> // Required for: std::max, std::min
#include <cmath>     // Required for: std::sin, std::cos, std::exp, std::pow, std::log2, std::lround
#include <initializer_list> // Required for: std::initializer_list
#include <utility>          // Required for: std::pair

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

// Middle C, the pitch every tonal sample sounds at note C-4.
static constexpr double C4_HZ = 261.6255653;
// XM plays a sample at this rate for note C-4 with no relative note or finetune.
static constexpr double XM_C4_RATE = 8363.0;
// Unpitched samples are made at this rate and play at it on C-4.
static constexpr double DRUM_RATE = 44100.0;
// The wind plays an octave or two down, so half the rate keeps its file small.
static constexpr double WIND_RATE = 22050.0;
// Headroom left when a sample is scaled to 16 bits.
static constexpr float SAMPLE_PEAK = 0.93f;

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

// The one noise source: xorshift32, reseeded per instrument so each is fixed on its own.
static uint32_t noise_state = 1;

// ----------------------------------------------------------------------------------------------
// Helpers
// ----------------------------------------------------------------------------------------------

static void noise_seed(uint32_t seed) {
    noise_state = seed ? seed : 1;
}

// Uniform in [-1, 1).
static float noise_next() {
    noise_state ^= noise_state << 13;
    noise_state ^= noise_state >> 17;
    noise_state ^= noise_state << 5;
    return static_cast<float>(noise_state >> 8) / 8388608.0f - 1.0f;
}

// Sets relative note and finetune so that note C-4 plays the sample at rate frames per second.
static void tune(XmInstrument &ins, double rate) {
    const double semitones = 12.0 * std::log2(rate / XM_C4_RATE);
    const long whole = std::lround(semitones);
    long fine = std::lround((semitones - static_cast<double>(whole)) * 128.0);
    fine = std::max(-128L, std::min(127L, fine));
    ins.relative_note = static_cast<int8_t>(whole);
    ins.finetune = static_cast<int8_t>(fine);
}

// Scales buf so its largest magnitude is SAMPLE_PEAK of full scale and stores it as frames.
static void store_frames(XmInstrument &ins, const std::vector<float> &buf) {
    float peak = 1e-9f;
    for (float v : buf) {
        peak = std::max(peak, std::fabs(v));
    }
    const float scale = SAMPLE_PEAK * 32767.0f / peak;
    ins.frames.resize(buf.size());
    for (size_t i = 0; i < buf.size(); ++i) {
        ins.frames[i] = static_cast<int16_t>(std::lround(buf[i] * scale));
    }
}

// Adds a sine of `cycles` whole periods per `loop` frames, so it repeats exactly every `loop`
// frames; gain(n) shapes it frame by frame.
template <typename Gain>
static void add_partial(std::vector<float> &buf, int loop, int cycles, float amp, double phase,
                        Gain gain) {
    const double step = 2.0 * MATH_PI * cycles / loop;
    for (size_t n = 0; n < buf.size(); ++n) {
        // Reduce the frame index by the loop first: the angle stays small and exact.
        const double angle = step * static_cast<double>(n % static_cast<size_t>(loop)) + phase;
        buf[n] += amp * gain(n) * static_cast<float>(std::sin(angle));
    }
}

static float steady(size_t) {
    return 1.0f;
}

// A gain that falls from 1 at frame 0 to exactly 0 at frame `len` and stays there: a transient
// that is gone before the loop starts, so the loop holds only the periodic part.
static auto fading(size_t len, float power) {
    return [len, power](size_t n) {
        if (n >= len) {
            return 0.0f;
        }
        return static_cast<float>(std::pow(1.0 - static_cast<double>(n) / len, power));
    };
}

// A two-pole state-variable filter, enough to colour noise.
struct Svf {
    float low = 0.0f, band = 0.0f;
};

static void svf_step(Svf &f, float in, float cutoff_hz, float q, float rate, float &low,
                     float &band, float &high) {
    const float k = 2.0f * static_cast<float>(std::sin(MATH_PI * cutoff_hz / rate));
    f.low += k * f.band;
    high = in - f.low - f.band / q;
    f.band += k * high;
    low = f.low;
    band = f.band;
}

static XmInstrument blank_instrument(const char *name) {
    XmInstrument ins{};
    ins.name = name;
    ins.volume = 64;
    ins.panning = 128;
    return ins;
}

static void set_envelope(XmInstrument &ins, std::initializer_list<std::pair<int, int>> points,
                         int sustain) {
    XmEnvelope &e = ins.volume_env;
    e.count = 0;
    for (const auto &p : points) {
        e.x[e.count] = static_cast<uint16_t>(p.first);
        e.y[e.count] = static_cast<uint16_t>(p.second);
        ++e.count;
    }
    e.sustain = sustain;
}

// ----------------------------------------------------------------------------------------------
// Instruments
// ----------------------------------------------------------------------------------------------

// Three slightly detuned soft saws: each holds a whole number of periods in the loop, so the
// slow chorus beating repeats seamlessly.
static XmInstrument make_pad() {
    XmInstrument ins = blank_instrument("pad");
    const int loop = 32768, cycles = 256;
    std::vector<float> buf(loop, 0.0f);
    noise_seed(0x5eed0001u);
    const int voices[3] = {cycles - 1, cycles, cycles + 1};
    for (int v : voices) {
        for (int h = 1; h <= 18; ++h) {
            const float amp = 1.0f / h / (1.0f + (h / 4.0f) * (h / 4.0f));
            const double phase = MATH_PI * (noise_next() + 1.0f);
            add_partial(buf, loop, v * h, amp, phase, steady);
        }
    }
    // A quiet octave above gives the pad its air.
    add_partial(buf, loop, 2 * cycles + 3, 0.12f, 0.4, steady);
    store_frames(ins, buf);
    ins.loop_start = 0;
    ins.loop_length = loop;
    tune(ins, C4_HZ * loop / cycles);
    set_envelope(ins, {{0, 0}, {30, 64}, {60, 54}, {110, 0}}, 2);
    ins.fadeout = 600;
    return ins;
}

// A round sine bass with a short, brighter pluck that dies away before the loop.
static XmInstrument make_bass() {
    XmInstrument ins = blank_instrument("bass");
    const int loop = 2048, cycles = 16, attack = 4096;
    std::vector<float> buf(attack + loop, 0.0f);
    const float body[4] = {1.0f, 0.32f, 0.12f, 0.05f};
    for (int h = 1; h <= 4; ++h) {
        add_partial(buf, loop, cycles * h, body[h - 1], 0.0, steady);
    }
    for (int h = 2; h <= 8; ++h) {
        add_partial(buf, loop, cycles * h, 0.45f / h, 0.0, fading(attack, 3.0f));
    }
    store_frames(ins, buf);
    ins.loop_start = attack;
    ins.loop_length = loop;
    tune(ins, C4_HZ * loop / cycles);
    set_envelope(ins, {{0, 0}, {2, 64}, {20, 46}, {30, 0}}, 2);
    ins.fadeout = 1500;
    return ins;
}

// A glassy pluck: bell-like upper partials fade over the attack, a soft sine rings on.
static XmInstrument make_arp() {
    XmInstrument ins = blank_instrument("glass");
    const int loop = 512, cycles = 8, attack = 8192;
    std::vector<float> buf(attack + loop, 0.0f);
    add_partial(buf, loop, cycles, 1.0f, 0.0, steady);
    add_partial(buf, loop, cycles * 2, 0.22f, 0.0, steady);
    add_partial(buf, loop, cycles * 3, 0.06f, 0.0, steady);
    const float bright[6] = {0.45f, 0.30f, 0.22f, 0.10f, 0.12f, 0.06f};
    for (int h = 2; h <= 7; ++h) {
        const float power = 2.0f + h;
        add_partial(buf, loop, cycles * h, bright[h - 2], 0.0, fading(attack, power));
    }
    store_frames(ins, buf);
    ins.loop_start = attack;
    ins.loop_length = loop;
    tune(ins, C4_HZ * loop / cycles);
    set_envelope(ins, {{0, 0}, {1, 64}, {8, 38}, {24, 18}, {60, 5}, {100, 0}}, -1);
    ins.fadeout = 2000;
    return ins;
}

// A breathy, flute-like lead: mostly sine with odd harmonics and a puff of noise at the start.
static XmInstrument make_lead() {
    XmInstrument ins = blank_instrument("flute");
    const int loop = 256, cycles = 4, attack = 2048;
    std::vector<float> buf(attack + loop, 0.0f);
    add_partial(buf, loop, cycles, 1.0f, 0.0, steady);
    add_partial(buf, loop, cycles * 2, 0.10f, 0.0, steady);
    add_partial(buf, loop, cycles * 3, 0.16f, 0.0, steady);
    add_partial(buf, loop, cycles * 5, 0.04f, 0.0, steady);
    noise_seed(0x5eed0004u);
    Svf f;
    auto chiff = fading(attack, 2.0f);
    for (int n = 0; n < attack; ++n) {
        float low, band, high;
        svf_step(f, noise_next(), 3000.0f, 1.5f, 16744.0f, low, band, high);
        // Rises over the first frames so the note starts at zero.
        const float rise = std::min(1.0f, n / 64.0f);
        buf[n] += 0.35f * band * chiff(n) * rise;
    }
    store_frames(ins, buf);
    ins.loop_start = attack;
    ins.loop_length = loop;
    tune(ins, C4_HZ * loop / cycles);
    set_envelope(ins, {{0, 0}, {4, 58}, {16, 48}, {40, 0}}, 2);
    ins.fadeout = 800;
    ins.vibrato_type = 0;
    ins.vibrato_sweep = 50;
    ins.vibrato_depth = 3;
    ins.vibrato_rate = 30;
    return ins;
}

// Ends a one-shot sample with a short fade, so it never stops on a step.
static void fade_tail(std::vector<float> &buf, size_t len) {
    for (size_t i = 0; i < len && i < buf.size(); ++i) {
        buf[buf.size() - 1 - i] *= static_cast<float>(i) / len;
    }
}

// Fades, stores and tunes a drum sample, which plays at its own rate on C-4.
static void finish_drum(XmInstrument &ins, std::vector<float> &buf, size_t fade_len) {
    fade_tail(buf, fade_len);
    store_frames(ins, buf);
    tune(ins, DRUM_RATE);
}

// A soft, deep kick: a sine falling from about 140 Hz to 42 Hz.
static XmInstrument make_kick() {
    XmInstrument ins = blank_instrument("kick");
    const size_t len = static_cast<size_t>(0.42 * DRUM_RATE);
    std::vector<float> buf(len);
    double phase = 0.0;
    for (size_t n = 0; n < len; ++n) {
        const double t = n / DRUM_RATE;
        const double freq = 42.0 + 100.0 * std::exp(-t / 0.035);
        phase += 2.0 * MATH_PI * freq / DRUM_RATE;
        const double amp = std::min(1.0, t / 0.002) * std::exp(-t / 0.15);
        buf[n] = static_cast<float>(amp * std::sin(phase));
    }
    finish_drum(ins, buf, 882);
    return ins;
}

// A brushed snare: band-passed noise over a short low tone.
static XmInstrument make_snare() {
    XmInstrument ins = blank_instrument("brush");
    const size_t len = static_cast<size_t>(0.36 * DRUM_RATE);
    std::vector<float> buf(len);
    noise_seed(0x5eed0006u);
    Svf f;
    for (size_t n = 0; n < len; ++n) {
        const double t = n / DRUM_RATE;
        float low, band, high;
        svf_step(f, noise_next(), 2600.0f, 0.9f, static_cast<float>(DRUM_RATE), low, band, high);
        const double rise = std::min(1.0, t / 0.003);
        const double hiss = rise * std::exp(-t / 0.08);
        const double body = rise * std::exp(-t / 0.035) * std::sin(2.0 * MATH_PI * 185.0 * t);
        buf[n] = static_cast<float>(hiss * band + 0.5 * body);
    }
    finish_drum(ins, buf, 882);
    return ins;
}

// A short closed hat: high-passed noise with a quick decay.
static XmInstrument make_hat() {
    XmInstrument ins = blank_instrument("hat");
    const size_t len = static_cast<size_t>(0.12 * DRUM_RATE);
    std::vector<float> buf(len);
    noise_seed(0x5eed0007u);
    Svf f;
    for (size_t n = 0; n < len; ++n) {
        const double t = n / DRUM_RATE;
        float low, band, high;
        svf_step(f, noise_next(), 7000.0f, 0.8f, static_cast<float>(DRUM_RATE), low, band, high);
        const double amp = std::min(1.0, t / 0.0008) * std::exp(-t / 0.028);
        buf[n] = static_cast<float>(amp * high);
    }
    finish_drum(ins, buf, 441);
    return ins;
}

// Drifting band-passed noise, like wind through a dish. The filter sweep has the loop's own
// period and the loop's end is cross-faded into its start, so it sustains without a seam.
static XmInstrument make_wind() {
    XmInstrument ins = blank_instrument("wind");
    const size_t loop = 65536, fade = 8192, warm = 4096;
    std::vector<float> raw(warm + loop + fade);
    noise_seed(0x5eed0008u);
    Svf f1, f2;
    for (size_t n = 0; n < raw.size(); ++n) {
        const size_t pos = (n + loop - warm % loop) % loop;
        const double sweep = 0.5 - 0.5 * std::cos(2.0 * MATH_PI * pos / loop);
        const float cutoff = static_cast<float>(500.0 + 900.0 * sweep);
        float low, band, high;
        svf_step(f1, noise_next(), cutoff, 3.0f, static_cast<float>(WIND_RATE), low, band, high);
        const float in = band;
        svf_step(f2, in, cutoff, 2.0f, static_cast<float>(WIND_RATE), low, band, high);
        raw[n] = band;
    }
    // x[j] is the stretch right after the warm-up; frames are x[fade .. fade + loop).
    const float *x = raw.data() + warm;
    std::vector<float> buf(loop);
    for (size_t n = 0; n < loop; ++n) {
        buf[n] = x[n + fade];
    }
    // Equal-power cross-fade: uncorrelated noise keeps its loudness through it.
    for (size_t j = 0; j < fade; ++j) {
        const double w = 0.5 * MATH_PI * (j + 0.5) / fade;
        buf[loop - fade + j] = static_cast<float>(std::cos(w) * x[loop + j] + std::sin(w) * x[j]);
    }
    store_frames(ins, buf);
    ins.loop_start = 0;
    ins.loop_length = loop;
    tune(ins, WIND_RATE);
    set_envelope(ins, {{0, 0}, {80, 64}, {180, 0}}, 1);
    ins.fadeout = 300;
    return ins;
}

// ----------------------------------------------------------------------------------------------
// Public
// ----------------------------------------------------------------------------------------------

void music_make_instruments(XmSong &song) {
    song.instruments.clear();
    song.instruments.push_back(make_pad());
    song.instruments.push_back(make_bass());
    song.instruments.push_back(make_arp());
    song.instruments.push_back(make_lead());
    song.instruments.push_back(make_kick());
    song.instruments.push_back(make_snare());
    song.instruments.push_back(make_hat());
    song.instruments.push_back(make_wind());
}
