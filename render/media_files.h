// The game's media files as the program finds them: the folder its images are read from, the
// music's file, both relative to the working folder. The list itself is render/media_files.inc.
#pragma once

// The folder every image is read from.
extern const char MEDIA_FOLDER[];

// The music module, read from the working folder itself.
extern const char MEDIA_MUSIC_FILE[];

// True when MEDIA_FOLDER is a folder (or a link to one) in the working folder.
bool media_folder_present();
