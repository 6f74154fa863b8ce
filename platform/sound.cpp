// Music playback on libopenmpt and SDL2 audio.
