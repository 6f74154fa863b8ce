// The game's music, composed and written as an XM module (FastTracker 2, version 0x0104).

#include "tools/mkmedia/mkmedia.h"
#include "tools/mkmedia/music_xm.h"

#include <cstdio> // Required for: std::FILE, std::fopen, std::fwrite, std::fclose

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

static constexpr uint16_t XM_VERSION = 0x0104;
// Bytes of the song header counted from its own size field, with a full order table.
static constexpr uint32_t XM_HEADER_SIZE = 276;
// The order table takes up all 256 bytes however short the song is. With the 4-byte size field and
// eight 16-bit values it adds up to the 276 of XM_HEADER_SIZE.
static constexpr int XM_ORDER_TABLE = 256;
static constexpr uint16_t XM_FLAG_LINEAR = 1;
static constexpr uint32_t XM_PATTERN_HEADER_SIZE = 9;
// This and the next size must equal the bytes put_instrument emits for each header, since an XM
// reader uses them to find what follows. Adding or dropping a field there means changing them
// here.
static constexpr uint32_t XM_INSTRUMENT_HEADER_SIZE = 263;
static constexpr uint32_t XM_SAMPLE_HEADER_SIZE = 40;
static constexpr uint8_t XM_ENVELOPE_ON = 1, XM_ENVELOPE_SUSTAIN = 2;
static constexpr uint8_t XM_SAMPLE_LOOP_FORWARD = 1, XM_SAMPLE_16BIT = 16;

// ----------------------------------------------------------------------------------------------
// Helpers
// ----------------------------------------------------------------------------------------------

static void put_u8(std::vector<uint8_t> &out, unsigned v) {
    out.push_back(static_cast<uint8_t>(v));
}

// XM stores numbers low byte first, so 0x0104 goes out as 04 01, whatever the byte order of the
// host.
static void put_u16(std::vector<uint8_t> &out, unsigned v) {
    put_u8(out, v & 0xFF);
    put_u8(out, (v >> 8) & 0xFF);
}

static void put_u32(std::vector<uint8_t> &out, uint32_t v) {
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

// A fixed-width text field, padded with zeros (XM names need no terminator).
static void put_text(std::vector<uint8_t> &out, const std::string &s, size_t width) {
    // Text longer than width is cut off, so the fields after it keep their offsets.
    for (size_t i = 0; i < width; ++i) {
        put_u8(out, i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
    }
}

static void put_zeros(std::vector<uint8_t> &out, size_t n) {
    out.insert(out.end(), n, 0);
}

static void put_song_header(std::vector<uint8_t> &out, const XmSong &song) {
    put_text(out, "Extended Module: ", 17);
    put_text(out, song.name, 20);
    put_u8(out, 0x1A);
    put_text(out, "Skerrow mkmedia", 20);
    put_u16(out, XM_VERSION);
    put_u32(out, XM_HEADER_SIZE);
    // This is the real song length, while the table below is zero-filled to its full size. A song
    // may therefore have at most 256 orders.
    put_u16(out, static_cast<unsigned>(song.orders.size()));
    put_u16(out, static_cast<unsigned>(song.restart));
    put_u16(out, static_cast<unsigned>(song.channels));
    put_u16(out, static_cast<unsigned>(song.patterns.size()));
    put_u16(out, static_cast<unsigned>(song.instruments.size()));
    put_u16(out, XM_FLAG_LINEAR);
    put_u16(out, static_cast<unsigned>(song.ticks_per_row));
    put_u16(out, static_cast<unsigned>(song.bpm));
    for (int i = 0; i < XM_ORDER_TABLE; ++i) {
        put_u8(out, i < static_cast<int>(song.orders.size()) ? song.orders[i] : 0);
    }
}

// Packs each cell: a flag byte naming the fields that follow, or all five bytes bare when the
// cell uses every field (that is one byte shorter).
static void put_pattern(std::vector<uint8_t> &out, const std::vector<XmCell> &cells) {
    std::vector<uint8_t> data;
    for (const XmCell &c : cells) {
        const bool has[5] = {c.note != 0, c.instrument != 0, c.volume != 0, c.effect != 0,
                             c.param != 0};
        const uint8_t fields[5] = {c.note, c.instrument, c.volume, c.effect, c.param};
        uint8_t flags = 0x80;
        // Bit i stands for fields[i], so a cell with only note 49 and instrument 1 packs to 83 31
        // 01, and an empty cell to the single byte 80.
        for (int i = 0; i < 5; ++i) {
            if (has[i]) {
                flags = static_cast<uint8_t>(flags | (1u << i));
            }
        }
        // 0x9F is the marker bit plus all five field bits. The bare form has no flag byte, so its
        // note must stay below 0x80 or a reader would take it for flags.
        if (flags == 0x9F) {
            data.insert(data.end(), fields, fields + 5);
            continue;
        }
        data.push_back(flags);
        for (int i = 0; i < 5; ++i) {
            if (has[i]) {
                data.push_back(fields[i]);
            }
        }
    }
    put_u32(out, XM_PATTERN_HEADER_SIZE);
    put_u8(out, 0);
    put_u16(out, XM_ROWS);
    // The packed size has 16 bits. A cell takes at most 5 bytes in either form, which bounds a
    // pattern to 13107 cells in the worst case.
    put_u16(out, static_cast<unsigned>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

static void put_envelope_points(std::vector<uint8_t> &out, const XmEnvelope &e) {
    // All 12 point slots are written, 48 bytes in total, with zeros past count.
    for (int i = 0; i < 12; ++i) {
        put_u16(out, i < e.count ? e.x[i] : 0);
        put_u16(out, i < e.count ? e.y[i] : 0);
    }
}

static void put_instrument(std::vector<uint8_t> &out, const XmInstrument &ins) {
    const XmEnvelope &env = ins.volume_env;
    put_u32(out, XM_INSTRUMENT_HEADER_SIZE);
    put_text(out, ins.name, 22);
    put_u8(out, 0);
    // One sample per instrument, whose header and data follow directly after the instrument
    // header.
    put_u16(out, 1);
    put_u32(out, XM_SAMPLE_HEADER_SIZE);
    // Every note plays sample 0.
    put_zeros(out, 96);
    put_envelope_points(out, env);
    // The panning envelope is left empty: its points here, and its count, sustain, loop and type
    // bytes below, are all zero.
    put_zeros(out, 48);
    put_u8(out, static_cast<unsigned>(env.count));
    put_u8(out, 0);
    // A negative sustain means none. It is stored as 0, and the clear sustain flag below keeps
    // that from being read as point 0.
    put_u8(out, env.sustain < 0 ? 0 : static_cast<unsigned>(env.sustain));
    put_u8(out, 0);
    put_u8(out, 0);
    put_zeros(out, 3);
    uint8_t env_type = 0;
    if (env.count > 0) {
        env_type = XM_ENVELOPE_ON;
        if (env.sustain >= 0) {
            env_type |= XM_ENVELOPE_SUSTAIN;
        }
    }
    put_u8(out, env_type);
    put_u8(out, 0);
    put_u8(out, ins.vibrato_type);
    put_u8(out, ins.vibrato_sweep);
    put_u8(out, ins.vibrato_depth);
    put_u8(out, ins.vibrato_rate);
    put_u16(out, ins.fadeout);
    // Fills the header up to the 263 bytes it declares.
    put_zeros(out, 22);

    // Lengths are counted in bytes, two to a 16-bit frame.
    const uint32_t bytes = static_cast<uint32_t>(ins.frames.size()) * 2;
    put_u32(out, bytes);
    put_u32(out, ins.loop_start * 2);
    put_u32(out, ins.loop_length * 2);
    put_u8(out, ins.volume);
    put_u8(out, static_cast<uint8_t>(ins.finetune));
    put_u8(out, XM_SAMPLE_16BIT | (ins.loop_length > 0 ? XM_SAMPLE_LOOP_FORWARD : 0));
    put_u8(out, ins.panning);
    put_u8(out, static_cast<uint8_t>(ins.relative_note));
    put_u8(out, 0);
    put_text(out, ins.name, 22);

    // Starting from 0 makes the first delta the first frame's own value.
    int16_t previous = 0;
    for (int16_t v : ins.frames) {
        // Deltas wrap in 16 bits, as the reader adds them back.
        const uint16_t delta =
            static_cast<uint16_t>(static_cast<uint16_t>(v) - static_cast<uint16_t>(previous));
        // A step from 30000 to -30000 is stored as 5536, since 30000 + 5536 wraps to -30000 in 16
        // bits.
        put_u16(out, delta);
        previous = v;
    }
}

// ----------------------------------------------------------------------------------------------
// Public
// ----------------------------------------------------------------------------------------------

bool write_music(const std::string &path) {
    XmSong song;
    music_compose(song);
    music_make_instruments(song);

    // The module is built in memory in file order: header, patterns, then instruments, each with
    // its sample data.
    std::vector<uint8_t> out;
    put_song_header(out, song);
    for (const auto &pattern : song.patterns) {
        put_pattern(out, pattern);
    }
    for (const auto &ins : song.instruments) {
        put_instrument(out, ins);
    }

    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        return false;
    }
    const bool wrote = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // Closing flushes buffered bytes, so a full disk may show up only here. The file is closed
    // even after a short write, and a failure can leave a partial file behind.
    const bool closed = std::fclose(f) == 0;
    return wrote && closed;
}
