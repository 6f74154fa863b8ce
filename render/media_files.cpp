// The media folder and the music's file, named once for the loads and the messages.

#include "render/media_files.h"

#include <sys/stat.h> // Required for: stat, S_ISDIR

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

const char MEDIA_FOLDER[] = "media";

#define MEDIA_MUSIC(file) const char MEDIA_MUSIC_FILE[] = file;
#include "render/media_files.inc"

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

bool media_folder_present() {
    struct stat info;
    return stat(MEDIA_FOLDER, &info) == 0 && S_ISDIR(info.st_mode);
}
