// The music module in memory: the instruments and the score that the XM writer stores.
#pragma once

#include <cstdint> // Required for: uint8_t, uint16_t, uint32_t, int8_t, int16_t
#include <string>  // Required for: std::string
#include <vector>  // Required for: std::vector

// Instrument numbers as the pattern cells name them (XM counts instruments from 1).
enum MusicInstrument {
    INS_PAD = 1,
    INS_BASS,
    INS_ARP,
    INS_LEAD,
    INS_KICK,
    INS_SNARE,
    INS_HAT,
    INS_WIND,
    INS_COUNT = INS_WIND
};

// Rows per pattern; every pattern of the song has this many.
constexpr int XM_ROWS = 64;
// Note value of a key-off in a pattern cell.
constexpr uint8_t XM_KEY_OFF = 97;

struct XmCell {
    uint8_t note;       // 0 none, 1 C-0 ... 96 B-7, 97 key-off
    uint8_t instrument; // 0 none
    uint8_t volume;     // volume column byte, 0 none, 0x10-0x50 set volume 0-64
    uint8_t effect;
    uint8_t param;
};

struct XmEnvelope {
    int count;      // points in use, 0 switches the envelope off
    int sustain;    // index of the sustain point, -1 for none
    uint16_t x[12]; // ticks, increasing
    uint16_t y[12]; // 0-64
};

// One instrument holding exactly one sample of 16-bit frames.
struct XmInstrument {
    std::string name;
    XmEnvelope volume_env;
    uint16_t fadeout;
    uint8_t vibrato_type, vibrato_sweep, vibrato_depth, vibrato_rate;
    std::vector<int16_t> frames;
    uint32_t loop_start, loop_length; // in frames; loop_length 0 means no loop
    uint8_t volume;                   // 0-64
    int8_t finetune;                  // 1/128 semitone
    int8_t relative_note;             // semitones
    uint8_t panning;                  // 0-255
};

struct XmSong {
    std::string name;
    int channels;
    int ticks_per_row;
    int bpm;
    int restart;                               // order the song jumps back to at its end
    std::vector<uint8_t> orders;               // pattern number per position
    std::vector<std::vector<XmCell>> patterns; // XM_ROWS * channels cells, row by row
    std::vector<XmInstrument> instruments;     // instruments[i] is instrument number i + 1
};

// Synthesises the song's instruments, in MusicInstrument order, into song.instruments.
void music_make_instruments(XmSong &song);

// Composes the score: fills channels, tempo, orders, restart and patterns of song.
void music_compose(XmSong &song);
