// The version of the library in use, for a program built against other headers to compare.
#include "skerrow/common.h"

int skr_version(void) {
    return SKR_VERSION_NUMBER(SKR_VERSION_MAJOR, SKR_VERSION_MINOR, SKR_VERSION_PATCH);
}
