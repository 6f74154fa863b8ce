// Side-by-side figures for the benchmarks: something of ours timed in turn with its floor or its
// peer, each figure as min / median / max over the runs, and their ratio taken run by run (so a
// machine whose speed drifts during the runs still gives a fair ratio). Each row is printed on
// standard error and, when SKERROW_BENCH_SUMMARY names a file, appended to it, so that
// `make bench` can show every benchmark's rows together at the end.
#pragma once

#include <algorithm> // Required for: std::sort
#include <chrono>    // Required for: std::chrono::steady_clock
#include <cstdio>    // Required for: std::fprintf, std::fopen
#include <cstdlib>   // Required for: std::getenv
#include <string>    // Required for: std::string
#include <vector>    // Required for: std::vector

struct Spread {
    double min = 0, median = 0, max = 0;
};

inline Spread spread_of(std::vector<double> values) {
    Spread s;
    if (values.empty()) {
        return s;
    }
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    s.min = values.front();
    s.max = values.back();
    s.median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return s;
}

inline double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Whether a ratio must stay at most or at least its target.
enum TargetKind { TARGET_AT_MOST, TARGET_AT_LEAST };

// One row: ours and the other's seconds, run by run (the same count of each).
struct SideBySide {
    std::string what;  // what is measured, "tilemap_load_file 128 MiB"
    std::string other; // what it is held against, "read()"
    std::vector<double> ours, others;
    // The ratio is ours / other's, or other's / ours with `speedup` (how many times as fast).
    bool speedup = false;
    TargetKind kind = TARGET_AT_MOST;
    double target = 0; // 0: no target, the row only informs
};

// A row without runs yet: ours against other, its target (0 for none) and its kind.
inline SideBySide side_by_side_row(const std::string &what, const std::string &other,
                                   double target = 0, TargetKind kind = TARGET_AT_MOST) {
    SideBySide row;
    row.what = what;
    row.other = other;
    row.target = target;
    row.kind = kind;
    return row;
}

inline std::vector<double> ratios_of(const SideBySide &row) {
    std::vector<double> ratios;
    for (size_t i = 0; i < row.ours.size() && i < row.others.size(); i++) {
        const double ours = row.ours[i], other = row.others[i];
        if (ours > 0 && other > 0) {
            ratios.push_back(row.speedup ? other / ours : ours / other);
        }
    }
    return ratios;
}

// Whether the row's median ratio meets its target (a row without one always does).
inline bool side_by_side_met(const SideBySide &row) {
    const double median = spread_of(ratios_of(row)).median;
    if (row.target <= 0) {
        return true;
    }
    return row.kind == TARGET_AT_MOST ? median <= row.target : median >= row.target;
}

// Milliseconds, or microseconds below a millisecond.
inline std::string time_words(double seconds) {
    char text[32];
    if (seconds >= 1e-3) {
        std::snprintf(text, sizeof text, "%.1f ms", seconds * 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
    }
    return text;
}

inline std::string side_by_side_line(const SideBySide &row) {
    const Spread ours = spread_of(row.ours), other = spread_of(row.others);
    const Spread ratio = spread_of(ratios_of(row));
    char target[48] = "";
    if (row.target > 0) {
        std::snprintf(target, sizeof target, "  %s %.2f: %s",
                      row.kind == TARGET_AT_MOST ? "at most" : "at least", row.target,
                      side_by_side_met(row) ? "met" : "MISSED");
    }
    char line[512];
    std::snprintf(line, sizeof line,
                  "%-40s %10s  %-26s %10s  %s %6.2f / %6.2f / %6.2f  (%zu runs)%s",
                  row.what.c_str(), time_words(ours.median).c_str(), ("vs " + row.other).c_str(),
                  time_words(other.median).c_str(), row.speedup ? "x as fast" : "ratio    ",
                  ratio.min, ratio.median, ratio.max, row.ours.size(), target);
    return line;
}

// Prints a free line of the report (a heading, a note) the same two ways as the rows.
inline void side_by_side_note(const std::string &text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    if (const char *summary = std::getenv("SKERROW_BENCH_SUMMARY")) {
        if (FILE *f = std::fopen(summary, "a")) {
            std::fprintf(f, "%s\n", text.c_str());
            std::fclose(f);
        }
    }
}

// Prints the row; returns whether it met its target.
inline bool side_by_side_report(const SideBySide &row) {
    side_by_side_note(side_by_side_line(row));
    return side_by_side_met(row);
}

// The column heads of the rows above.
inline void side_by_side_heading(const std::string &title) {
    char line[256];
    std::snprintf(line, sizeof line, "%-40s %10s  %-26s %10s  %s", title.c_str(), "ours", "against",
                  "theirs", "ratio min / median / max");
    side_by_side_note(line);
}
