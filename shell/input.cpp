// Input callbacks and the music volume.
