// The music layer's seam for its tests: what the audio callback runs while it holds a song.
#pragma once

// Runs hook(context) in every audio callback that has a song to render, on the audio thread with
// the device's lock held, after the callback has taken the song and before it renders it; a null
// hook runs nothing. A test holds a callback there to free the song in the middle of it.
void sound_set_render_hook(void (*hook)(void *context), void *context);
