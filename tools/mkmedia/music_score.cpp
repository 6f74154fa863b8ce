// The music's score: chords, bass, arpeggios, melody and drums laid out as XM patterns.

#include "tools/mkmedia/music_xm.h"

#include <cstddef>  // Required for: size_t, std::ptrdiff_t
#include <iterator> // Required for: std::size

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

// Two sets of pad channels take turns, bar by bar: one set releases while the next chord swells
// in on the other, so chord changes cross-fade instead of cutting.
enum Channel {
    CH_PAD_A0,
    CH_PAD_A1,
    CH_PAD_A2,
    CH_PAD_B0,
    CH_PAD_B1,
    CH_PAD_B2,
    CH_BASS,
    CH_ARP,
    CH_LEAD,
    CH_ECHO,
    CH_KICK,
    CH_SNARE,
    CH_HAT,
    CH_WIND,
    CH_COUNT
};

// A row is a sixteenth note: 6 ticks at 96 BPM make a bar of 2.5 s and a pattern of 10 s.
static constexpr int TICKS_PER_ROW = 6;
static constexpr int BPM = 96;
static constexpr int BAR_ROWS = 16;
static constexpr int BARS_PER_PATTERN = XM_ROWS / BAR_ROWS;
// The lead's echo: a dotted eighth later, quieter, on the other side.
static constexpr int ECHO_ROWS = 3;

static constexpr uint8_t EFFECT_PANNING = 0x08;

// Pitch classes of D minor, the song's one key.
enum PitchClass { C = 0, D = 2, E = 4, F = 5, G = 7, A = 9, BB = 10 };

static constexpr int nt(int pitch_class, int octave) {
    return 1 + octave * 12 + pitch_class;
}

enum BassStyle { BASS_NONE, BASS_WHOLE, BASS_GROOVE, BASS_PULSE };
enum ArpStyle { ARP_NONE, ARP_EIGHTHS, ARP_SIXTEENTHS, ARP_DOTTED };
enum DrumStyle { DRUMS_NONE, DRUMS_HATS, DRUMS_LIGHT, DRUMS_FULL };

// A bar's harmony: the pad's three voices, the bass root and four tones for the arpeggio.
struct Chord {
    int pad[3];
    int bass;
    int arp[4];
};

static const Chord DM9 = {
    {nt(F, 3), nt(A, 3), nt(E, 4)}, nt(D, 2), {nt(D, 4), nt(A, 4), nt(E, 5), nt(F, 5)}};
static const Chord BBMAJ7 = {
    {nt(F, 3), nt(A, 3), nt(D, 4)}, nt(BB, 1), {nt(BB, 3), nt(F, 4), nt(A, 4), nt(D, 5)}};
static const Chord FMAJ7 = {
    {nt(A, 3), nt(C, 4), nt(E, 4)}, nt(F, 2), {nt(F, 4), nt(A, 4), nt(C, 5), nt(E, 5)}};
static const Chord CSUS2 = {
    {nt(G, 3), nt(C, 4), nt(D, 4)}, nt(C, 2), {nt(C, 4), nt(G, 4), nt(C, 5), nt(D, 5)}};
static const Chord GM7 = {
    {nt(F, 3), nt(BB, 3), nt(D, 4)}, nt(G, 2), {nt(G, 4), nt(BB, 4), nt(D, 5), nt(F, 5)}};
static const Chord AM7 = {
    {nt(G, 3), nt(C, 4), nt(E, 4)}, nt(A, 2), {nt(A, 4), nt(C, 5), nt(E, 5), nt(G, 5)}};
static const Chord BBMAJ7_UP = {
    {nt(F, 3), nt(A, 3), nt(D, 4)}, nt(BB, 2), {nt(BB, 4), nt(D, 5), nt(F, 5), nt(A, 5)}};
static const Chord C_UP = {
    {nt(G, 3), nt(C, 4), nt(E, 4)}, nt(C, 3), {nt(C, 5), nt(E, 5), nt(G, 5), nt(C, 6)}};
static const Chord ASUS4 = {
    {nt(A, 3), nt(D, 4), nt(E, 4)}, nt(A, 2), {nt(A, 4), nt(D, 5), nt(E, 5), nt(A, 5)}};
// Over a held D: the breakdown's drifting colours.
static const Chord GM_D = {
    {nt(G, 3), nt(BB, 3), nt(D, 4)}, nt(D, 2), {nt(D, 4), nt(G, 4), nt(BB, 4), nt(D, 5)}};
static const Chord C_D = {
    {nt(G, 3), nt(C, 4), nt(E, 4)}, nt(D, 2), {nt(D, 4), nt(G, 4), nt(C, 5), nt(E, 5)}};

// A melody note: start row and length in rows within its pattern.
struct LeadNote {
    int row, note, len;
};

struct Phrase {
    const LeadNote *notes;
    size_t count;
};

// Over Dm9 | Bbmaj7 | Fmaj7 | Csus2: the theme and its answer.
static const LeadNote THEME[] = {
    {0, nt(A, 4), 6},   {6, nt(G, 4), 2},  {8, nt(F, 4), 4},  {12, nt(E, 4), 2}, {14, nt(F, 4), 2},
    {16, nt(D, 4), 10}, {28, nt(A, 4), 4}, {32, nt(C, 5), 6}, {38, nt(A, 4), 2}, {40, nt(G, 4), 4},
    {44, nt(F, 4), 4},  {48, nt(E, 4), 8}, {56, nt(D, 4), 4}, {60, nt(C, 4), 4}};
static const LeadNote ANSWER[] = {
    {0, nt(A, 4), 6},  {6, nt(C, 5), 2},   {8, nt(D, 5), 8},  {16, nt(F, 5), 4}, {20, nt(E, 5), 2},
    {22, nt(D, 5), 2}, {24, nt(A, 4), 8},  {32, nt(A, 4), 4}, {36, nt(G, 4), 2}, {38, nt(A, 4), 2},
    {40, nt(C, 5), 8}, {48, nt(G, 4), 10}, {58, nt(E, 4), 2}, {60, nt(D, 4), 4}};
// Over Gm7 | Am7 | Bbmaj7 | C, then Gm7 | Am7 | Bbmaj7 | Asus4: the rising middle.
static const LeadNote RISE[] = {
    {0, nt(D, 5), 4},  {4, nt(BB, 4), 4},  {8, nt(G, 4), 6},  {14, nt(A, 4), 2}, {16, nt(E, 5), 4},
    {20, nt(C, 5), 4}, {24, nt(A, 4), 6},  {30, nt(G, 4), 2}, {32, nt(F, 5), 6}, {38, nt(E, 5), 2},
    {40, nt(D, 5), 8}, {48, nt(E, 5), 10}, {58, nt(D, 5), 2}, {60, nt(C, 5), 4}};
static const LeadNote RISE_ANSWER[] = {
    {0, nt(BB, 4), 6},  {6, nt(A, 4), 2},  {8, nt(G, 4), 4},  {12, nt(D, 5), 4}, {16, nt(C, 5), 6},
    {22, nt(BB, 4), 2}, {24, nt(A, 4), 8}, {32, nt(D, 5), 4}, {36, nt(F, 5), 4}, {40, nt(A, 5), 8},
    {48, nt(G, 5), 4},  {52, nt(E, 5), 4}, {56, nt(D, 5), 8}};
// Over the held D: long, high, sparse notes.
static const LeadNote DRIFT[] = {
    {8, nt(A, 5), 8}, {16, nt(G, 5), 12}, {32, nt(F, 5), 8}, {40, nt(E, 5), 8}, {48, nt(D, 5), 16}};
static const LeadNote DRIFT_ANSWER[] = {{0, nt(D, 5), 8},    {8, nt(E, 5), 8},   {16, nt(D, 5), 4},
                                        {20, nt(BB, 4), 12}, {32, nt(A, 4), 16}, {48, nt(C, 5), 8},
                                        {56, nt(E, 5), 8}};

enum PhraseId {
    LEAD_NONE = -1,
    LEAD_THEME,
    LEAD_ANSWER,
    LEAD_RISE,
    LEAD_RISE_ANSWER,
    LEAD_DRIFT,
    LEAD_DRIFT_ANSWER
};
static const Phrase PHRASES[] = {
    {THEME, std::size(THEME)}, {ANSWER, std::size(ANSWER)},
    {RISE, std::size(RISE)},   {RISE_ANSWER, std::size(RISE_ANSWER)},
    {DRIFT, std::size(DRIFT)}, {DRIFT_ANSWER, std::size(DRIFT_ANSWER)}};

// One pattern's worth of music.
struct Section {
    const Chord *const *chords; // BARS_PER_PATTERN of them
    int pad_volume;
    BassStyle bass;
    ArpStyle arp;
    DrumStyle drums;
    int drums_from_bar;
    PhraseId lead;
    int lead_shift; // semitones
    bool fill;      // a soft snare pick-up in the last bar
    int wind_bar;   // bar where a wind swell starts, -1 for none
    int wind_bars;  // how long it is held
};

// Four bars of harmony, one chord to a bar.
static const Chord *const PROG_HOME[BARS_PER_PATTERN] = {&DM9, &BBMAJ7, &FMAJ7, &CSUS2};
static const Chord *const PROG_RISE[BARS_PER_PATTERN] = {&GM7, &AM7, &BBMAJ7_UP, &C_UP};
static const Chord *const PROG_RISE_END[BARS_PER_PATTERN] = {&GM7, &AM7, &BBMAJ7_UP, &ASUS4};
static const Chord *const PROG_DRIFT[BARS_PER_PATTERN] = {&DM9, &GM_D, &DM9, &C_D};

// The song: a two-pattern intro heard once, then a loop that ends where it began.
static const Section SONG[] = {
    {PROG_HOME, 36, BASS_NONE, ARP_NONE, DRUMS_NONE, 0, LEAD_NONE, 0, false, 0, 2},
    {PROG_HOME, 42, BASS_WHOLE, ARP_EIGHTHS, DRUMS_HATS, 2, LEAD_NONE, 0, true, -1, 0},
    {PROG_HOME, 46, BASS_GROOVE, ARP_SIXTEENTHS, DRUMS_FULL, 0, LEAD_NONE, 0, false, -1, 0},
    {PROG_HOME, 46, BASS_GROOVE, ARP_SIXTEENTHS, DRUMS_FULL, 0, LEAD_THEME, 0, false, -1, 0},
    {PROG_HOME, 46, BASS_GROOVE, ARP_SIXTEENTHS, DRUMS_FULL, 0, LEAD_ANSWER, 0, true, -1, 0},
    {PROG_RISE, 50, BASS_GROOVE, ARP_SIXTEENTHS, DRUMS_FULL, 0, LEAD_RISE, 0, false, -1, 0},
    {PROG_RISE_END, 50, BASS_GROOVE, ARP_SIXTEENTHS, DRUMS_FULL, 0, LEAD_RISE_ANSWER, 0, false, 2,
     2},
    {PROG_DRIFT, 40, BASS_WHOLE, ARP_DOTTED, DRUMS_NONE, 0, LEAD_DRIFT, 0, false, -1, 0},
    {PROG_DRIFT, 44, BASS_PULSE, ARP_DOTTED, DRUMS_LIGHT, 1, LEAD_DRIFT_ANSWER, 0, true, 2, 2},
    {PROG_HOME, 46, BASS_GROOVE, ARP_SIXTEENTHS, DRUMS_FULL, 0, LEAD_THEME, 12, false, -1, 0},
    {PROG_HOME, 46, BASS_GROOVE, ARP_SIXTEENTHS, DRUMS_FULL, 0, LEAD_ANSWER, 0, false, -1, 0},
    {PROG_HOME, 42, BASS_WHOLE, ARP_EIGHTHS, DRUMS_HATS, 0, LEAD_NONE, 0, true, 1, 3},
};
static constexpr int SONG_SECTIONS = static_cast<int>(sizeof(SONG) / sizeof(SONG[0]));
// The loop skips the intro: the last section leads back into the first full groove.
static constexpr int RESTART_SECTION = 2;
static constexpr int SONG_ROWS = SONG_SECTIONS * XM_ROWS;

// Stereo placement of each channel (0 left, 255 right).
static const uint8_t PAD_PAN[2][3] = {{56, 128, 200}, {200, 128, 56}};
static constexpr uint8_t BASS_PAN = 128, LEAD_PAN = 104, ECHO_PAN = 190, KICK_PAN = 128,
                         SNARE_PAN = 142, HAT_PAN = 92, WIND_PAN = 128;
static const uint8_t ARP_PAN[2] = {84, 172};

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

// The whole song as one sheet of SONG_ROWS rows, cut into patterns at the end.
static std::vector<XmCell> sheet;
// Small, fixed variation of the hats' loudness.
static uint32_t humanise_state = 0x1234567u;

// ----------------------------------------------------------------------------------------------
// Helpers
// ----------------------------------------------------------------------------------------------

static int humanise(int spread) {
    humanise_state = humanise_state * 1664525u + 1013904223u;
    return static_cast<int>((humanise_state >> 16) % static_cast<uint32_t>(2 * spread + 1)) -
           spread;
}

static XmCell &cell(int channel, int row) {
    return sheet[static_cast<size_t>(row) * CH_COUNT + static_cast<size_t>(channel)];
}

// A note with its volume and stereo position; replaces whatever the cell held. Notes past the
// end of the song are dropped.
static void put_note(int channel, int row, int note, int instrument, int volume, int pan) {
    if (row < 0 || row >= SONG_ROWS) {
        return;
    }
    volume = volume < 0 ? 0 : (volume > 64 ? 64 : volume);
    XmCell &c = cell(channel, row);
    c.note = static_cast<uint8_t>(note);
    c.instrument = static_cast<uint8_t>(instrument);
    c.volume = static_cast<uint8_t>(0x10 + volume);
    c.effect = EFFECT_PANNING;
    c.param = static_cast<uint8_t>(pan);
}

// A key-off, unless the cell already starts a note. One that falls past the end lands where
// the loop resumes, so nothing is left ringing on the second time round.
static void put_key_off(int channel, int row) {
    if (row >= SONG_ROWS) {
        row = RESTART_SECTION * XM_ROWS + (row - SONG_ROWS);
    }
    XmCell &c = cell(channel, row);
    if (c.note == 0) {
        c.note = XM_KEY_OFF;
    }
}

static void write_pads(const Section &s, int bar, int row) {
    const int set = bar % 2;
    const int own = set == 0 ? CH_PAD_A0 : CH_PAD_B0;
    const int other = set == 0 ? CH_PAD_B0 : CH_PAD_A0;
    const Chord &chord = *s.chords[bar % BARS_PER_PATTERN];
    for (int v = 0; v < 3; ++v) {
        put_note(own + v, row, chord.pad[v], INS_PAD, s.pad_volume, PAD_PAN[set][v]);
        put_key_off(other + v, row);
    }
}

static void write_bass(const Section &s, int bar, int row) {
    const int root = s.chords[bar % BARS_PER_PATTERN]->bass;
    switch (s.bass) {
        case BASS_NONE:
            break;
        case BASS_WHOLE:
            put_note(CH_BASS, row, root, INS_BASS, 52, BASS_PAN);
            put_key_off(CH_BASS, row + 14);
            break;
        case BASS_GROOVE: {
            // Offset, interval above the root, length, volume.
            static const int steps[4][4] = {
                {0, 0, 5, 56}, {6, 0, 3, 46}, {10, 12, 2, 40}, {12, 7, 3, 46}};
            for (const auto &st : steps) {
                put_note(CH_BASS, row + st[0], root + st[1], INS_BASS, st[3], BASS_PAN);
                put_key_off(CH_BASS, row + st[0] + st[2]);
            }
            break;
        }
        case BASS_PULSE:
            for (int i = 0; i < BAR_ROWS; i += 2) {
                put_note(CH_BASS, row + i, root, INS_BASS, i % 4 == 0 ? 50 : 40, BASS_PAN);
                put_key_off(CH_BASS, row + i + 1);
            }
            break;
    }
}

static void write_arp(const Section &s, int bar, int row, int &count) {
    const Chord &chord = *s.chords[bar % BARS_PER_PATTERN];
    switch (s.arp) {
        case ARP_NONE:
            break;
        case ARP_EIGHTHS: {
            static const int order[8] = {0, 1, 2, 3, 1, 2, 3, 2};
            for (int i = 0; i < 8; ++i) {
                const int volume = i == 0 ? 36 : 30;
                put_note(CH_ARP, row + 2 * i, chord.arp[order[i]], INS_ARP, volume,
                         ARP_PAN[count++ % 2]);
            }
            break;
        }
        case ARP_SIXTEENTHS:
            // Rising groups of three against the four-beat bar keep the line turning over.
            for (int i = 0; i < BAR_ROWS; ++i) {
                const int tone = i % 3 + (i / 3) % 2;
                const int volume = (i % 4 == 0 ? 36 : 26) + humanise(2);
                put_note(CH_ARP, row + i, chord.arp[tone], INS_ARP, volume, ARP_PAN[count++ % 2]);
            }
            break;
        case ARP_DOTTED:
            // Every third row, so the pattern drifts across the bar lines.
            for (int i = (3 - (row % 3)) % 3; i < BAR_ROWS; i += 3) {
                const int tone = (count % 4);
                put_note(CH_ARP, row + i, chord.arp[tone], INS_ARP, 36, ARP_PAN[count++ % 2]);
            }
            break;
    }
}

static void write_drums(const Section &s, int bar, int row) {
    const int in_pattern = bar % BARS_PER_PATTERN;
    if (s.drums != DRUMS_NONE && in_pattern >= s.drums_from_bar) {
        for (int i = 0; i < BAR_ROWS; ++i) {
            int hat = 0;
            if (i % 4 == 2) {
                hat = 28;
            } else if (i % 4 == 0 && s.drums != DRUMS_HATS) {
                hat = 15;
            } else if (i % 2 == 1 && s.drums == DRUMS_FULL) {
                hat = 9;
            }
            if (hat > 0) {
                put_note(CH_HAT, row + i, nt(C, 4), INS_HAT, hat + humanise(2), HAT_PAN);
            }
        }
        if (s.drums == DRUMS_LIGHT || s.drums == DRUMS_FULL) {
            put_note(CH_KICK, row, nt(C, 4), INS_KICK, 62, KICK_PAN);
            put_note(CH_KICK, row + 10, nt(C, 4), INS_KICK, 50, KICK_PAN);
        }
        if (s.drums == DRUMS_FULL) {
            put_note(CH_SNARE, row + 8, nt(C, 4), INS_SNARE, 52, SNARE_PAN);
            if (in_pattern == BARS_PER_PATTERN - 1) {
                put_note(CH_KICK, row + 7, nt(C, 4), INS_KICK, 38, KICK_PAN);
            }
        }
    }
    if (s.fill && in_pattern == BARS_PER_PATTERN - 1) {
        put_note(CH_SNARE, row + 12, nt(C, 4), INS_SNARE, 24, SNARE_PAN);
        put_note(CH_SNARE, row + 14, nt(C, 4), INS_SNARE, 30, SNARE_PAN);
        put_note(CH_SNARE, row + 15, nt(C, 4), INS_SNARE, 38, SNARE_PAN);
    }
}

static void write_lead(const Section &s, int start) {
    if (s.lead == LEAD_NONE) {
        return;
    }
    const Phrase &p = PHRASES[s.lead];
    for (size_t i = 0; i < p.count; ++i) {
        const LeadNote &n = p.notes[i];
        const int note = n.note + s.lead_shift;
        // Long notes sing out a little more than passing ones.
        const int volume = n.len >= 6 ? 58 : 50;
        put_note(CH_LEAD, start + n.row, note, INS_LEAD, volume, LEAD_PAN);
        put_key_off(CH_LEAD, start + n.row + n.len);
        put_note(CH_ECHO, start + n.row + ECHO_ROWS, note, INS_LEAD, volume * 2 / 5, ECHO_PAN);
        put_key_off(CH_ECHO, start + n.row + n.len + ECHO_ROWS);
    }
}

static void write_wind(const Section &s, int start) {
    if (s.wind_bar < 0) {
        return;
    }
    const int row = start + s.wind_bar * BAR_ROWS;
    put_note(CH_WIND, row, nt(D, 3), INS_WIND, 50, WIND_PAN);
    put_key_off(CH_WIND, row + s.wind_bars * BAR_ROWS);
}

// ----------------------------------------------------------------------------------------------
// Public
// ----------------------------------------------------------------------------------------------

void music_compose(XmSong &song) {
    sheet.assign(static_cast<size_t>(SONG_ROWS) * CH_COUNT, XmCell{});
    humanise_state = 0x1234567u;
    int arp_count = 0;
    for (int sec = 0; sec < SONG_SECTIONS; ++sec) {
        const Section &s = SONG[sec];
        const int start = sec * XM_ROWS;
        for (int b = 0; b < BARS_PER_PATTERN; ++b) {
            const int bar = sec * BARS_PER_PATTERN + b;
            const int row = start + b * BAR_ROWS;
            write_pads(s, bar, row);
            write_bass(s, bar, row);
            write_arp(s, bar, row, arp_count);
            write_drums(s, bar, row);
        }
        write_lead(s, start);
        write_wind(s, start);
    }

    song.name = "lucy";
    song.channels = CH_COUNT;
    song.ticks_per_row = TICKS_PER_ROW;
    song.bpm = BPM;
    song.restart = RESTART_SECTION;
    song.orders.clear();
    song.patterns.clear();
    const size_t pattern_cells = static_cast<size_t>(XM_ROWS) * CH_COUNT;
    for (int sec = 0; sec < SONG_SECTIONS; ++sec) {
        song.orders.push_back(static_cast<uint8_t>(sec));
        const auto first = sheet.begin() + static_cast<std::ptrdiff_t>(sec * pattern_cells);
        song.patterns.emplace_back(first, first + static_cast<std::ptrdiff_t>(pattern_cells));
    }
}
