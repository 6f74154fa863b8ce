// What every part of the Skerrow readers shares: the version, how a failure is reported, and the
// mark on the functions the libraries export. Compiles as C99 and as C++.
#ifndef SKERROW_COMMON_H
#define SKERROW_COMMON_H

#include "skerrow/version.h"

#if defined(__GNUC__)
#define SKR_API __attribute__((visibility("default")))
#else
#define SKR_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Codes of skr_error.code. Their values never change between versions.
enum {
    SKR_OK = 0,
    SKR_ERR_MEMORY = 1, // an allocation failed
    SKR_ERR_FORMAT = 2, // the bytes are not a file of the format, or break it
    SKR_ERR_OPEN = 3,   // the path cannot be opened, or is no regular file
    SKR_ERR_HEADER = 4, // FMP: a map header of a kind the reader does not know
    SKR_ERR_READ = 5,   // the file could not be read whole (an I/O error, or it shrank)
    SKR_ERR_GL = 6      // OpenGL refused an upload, or no GL context is current
};

// Room for a message, its NUL included; longer messages are cut.
#define SKR_ERROR_MESSAGE_SIZE 160

// Why a call failed: a code and one line naming what and where, without a newline, for instance
// "FMP: BODY holds 10 of 4096 cells". Owned by the caller, filled by the failing call; SKR_OK and
// an empty message after a call that succeeded.
typedef struct skr_error {
    int code;
    char message[SKR_ERROR_MESSAGE_SIZE];
} skr_error;

// The version of the library in use at run time, as SKR_VERSION_NUMBER gives it; compare it with
// SKR_VERSION_NUMBER(SKR_VERSION_MAJOR, SKR_VERSION_MINOR, SKR_VERSION_PATCH) of the headers.
SKR_API int skr_version(void);

// The name of an error code as this header spells it, such as "SKR_ERR_FORMAT", for a program's
// own messages and logs; NULL for a value that is no code. Since 1.1.
SKR_API const char *skr_error_code_name(int code);

#ifdef __cplusplus
}
#endif

#endif
