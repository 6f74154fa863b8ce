// The block animations' machine: each mode's step from frame to frame and its restart, on any
// array of skr_anim (the states and their steps are set out where they are defined, with
// SKR_ANIM_STILL in skerrow/tilemap.h).
#include "library/tilemap_internal.h"

// ---------------------------------------------------------------------------------------------
// Static helpers
// ---------------------------------------------------------------------------------------------

// One frame change of an animation whose run of frames is not empty.
static void step_anim(skr_anim *a) {
    switch (a->mode) {
        case SKR_ANIM_LOOP_FORWARD:
            a->current++;
            if (a->current == a->end) {
                a->current = a->first;
            }
            break;
        case SKR_ANIM_LOOP_BACKWARD:
            a->current--;
            if (a->current == a->first - 1) {
                a->current = a->end - 1;
            }
            break;
        case SKR_ANIM_ONCE:
            a->current++;
            if (a->current == a->end) {
                a->mode = SKR_ANIM_ONCE_DONE;
                a->current = a->first;
            }
            break;
        case SKR_ANIM_ONCE_HOLD:
            if (a->current != a->end - 1) {
                a->current++;
            }
            break;
        case SKR_ANIM_PINGPONG_UP:
        case SKR_ANIM_PINGPONG_DOWN_RETURNING:
            a->current++;
            if (a->current == a->end) {
                // Turning back skips the end frame, so it is not shown twice in a row.
                a->current -= 2;
                a->mode = a->mode == SKR_ANIM_PINGPONG_UP ? SKR_ANIM_PINGPONG_UP_RETURNING
                                                          : SKR_ANIM_PINGPONG_DOWN;
                if (a->current < a->first) {
                    a->current++;
                }
            }
            break;
        case SKR_ANIM_PINGPONG_UP_RETURNING:
        case SKR_ANIM_PINGPONG_DOWN:
            a->current--;
            if (a->current == a->first - 1) {
                a->current += 2;
                a->mode = a->mode == SKR_ANIM_PINGPONG_UP_RETURNING
                              ? SKR_ANIM_PINGPONG_UP
                              : SKR_ANIM_PINGPONG_DOWN_RETURNING;
                if (a->current >= a->end) {
                    a->current--;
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
        a->current = (backwards && a->first != a->end) ? a->end - 1 : a->first;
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
        a->countdown--;
        if (a->countdown >= 0) {
            continue;
        }
        a->countdown = a->delay;
        if (a->first != a->end) {
            step_anim(a);
        }
    }
}
