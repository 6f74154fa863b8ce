// The block animations' machine: each mode's step from frame to frame and its restart, on any
// array of skr_anim (the states and their steps are set out where they are defined, with
// SKR_ANIM_STILL in skerrow/tilemap.h).
#include "library/tilemap_internal.h"

// ---------------------------------------------------------------------------------------------
// Static helpers
// ---------------------------------------------------------------------------------------------

// v + d in 32-bit two's complement: past INT32_MAX comes INT32_MIN. The caller may store any
// values in an animation; the steps never overflow, and values within first .. end step as the
// states say.
static int32_t wrap(int32_t v, int32_t d) {
    return static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(d));
}

// One frame change of an animation whose run of frames is not empty.
static void step_anim(skr_anim *a) {
    switch (a->mode) {
        case SKR_ANIM_LOOP_FORWARD:
            a->current = wrap(a->current, 1);
            if (a->current == a->end) {
                a->current = a->first;
            }
            break;
        case SKR_ANIM_LOOP_BACKWARD:
            a->current = wrap(a->current, -1);
            if (a->current == wrap(a->first, -1)) {
                a->current = wrap(a->end, -1);
            }
            break;
        case SKR_ANIM_ONCE:
            a->current = wrap(a->current, 1);
            if (a->current == a->end) {
                a->mode = SKR_ANIM_ONCE_DONE;
                a->current = a->first;
            }
            break;
        case SKR_ANIM_ONCE_HOLD:
            if (a->current != wrap(a->end, -1)) {
                a->current = wrap(a->current, 1);
            }
            break;
        case SKR_ANIM_PINGPONG_UP:
        case SKR_ANIM_PINGPONG_DOWN_RETURNING:
            a->current = wrap(a->current, 1);
            if (a->current == a->end) {
                // Turning back skips the end frame, so it is not shown twice in a row.
                a->current = wrap(a->current, -2);
                a->mode = a->mode == SKR_ANIM_PINGPONG_UP ? SKR_ANIM_PINGPONG_UP_RETURNING
                                                          : SKR_ANIM_PINGPONG_DOWN;
                if (a->current < a->first) {
                    a->current = wrap(a->current, 1);
                }
            }
            break;
        case SKR_ANIM_PINGPONG_UP_RETURNING:
        case SKR_ANIM_PINGPONG_DOWN:
            a->current = wrap(a->current, -1);
            if (a->current == wrap(a->first, -1)) {
                a->current = wrap(a->current, 2);
                a->mode = a->mode == SKR_ANIM_PINGPONG_UP_RETURNING
                              ? SKR_ANIM_PINGPONG_UP
                              : SKR_ANIM_PINGPONG_DOWN_RETURNING;
                if (a->current >= a->end) {
                    a->current = wrap(a->current, -1);
                }
            }
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Functions the tile-map module shares
// ---------------------------------------------------------------------------------------------

void skr_fmp_restart_anims(skr_anim *anims, int count, const int32_t *frame_list) {
    if (anims == nullptr || frame_list == nullptr) {
        return;
    }
    for (int i = 0; i < count; i++) {
        skr_anim *a = &anims[i];
        if (a->mode == SKR_ANIM_PINGPONG_UP_RETURNING) {
            a->mode = SKR_ANIM_PINGPONG_UP;
        } else if (a->mode == SKR_ANIM_PINGPONG_DOWN_RETURNING) {
            a->mode = SKR_ANIM_PINGPONG_DOWN;
        } else if (a->mode == SKR_ANIM_ONCE_DONE) {
            a->mode = SKR_ANIM_ONCE;
        }
        const bool backwards =
            a->mode == SKR_ANIM_LOOP_BACKWARD || a->mode == SKR_ANIM_PINGPONG_DOWN;
        a->current = (backwards && a->first != a->end) ? wrap(a->end, -1) : a->first;
        a->countdown = a->delay;
    }
}

void skr_fmp_step_anims(skr_anim *anims, int count) {
    if (anims == nullptr) {
        return;
    }
    for (int i = 0; i < count; i++) {
        skr_anim *a = &anims[i];
        if (a->mode == SKR_ANIM_STILL) {
            continue;
        }
        // countdown - 1 >= 0, without the step below the most negative value.
        if (a->countdown > 0) {
            a->countdown--;
            continue;
        }
        a->countdown = a->delay;
        if (a->first != a->end) {
            step_anim(a);
        }
    }
}
