// The library's errors: every failure's code and message, written into the caller's skr_error.
#include "library/internal.h"

#include <cstdarg> // Required for: va_list, va_start(), va_end()
#include <cstdio>  // Required for: vsnprintf()

// ---------------------------------------------------------------------------------------------
// Public functions
// ---------------------------------------------------------------------------------------------

int skr_vfail(skr_error *error, int code, const char *format, va_list args) {
    if (error != nullptr) {
        error->code = code;
        vsnprintf(error->message, sizeof error->message, format, args);
    }
    return code;
}

int skr_fail(skr_error *error, int code, const char *format, ...) {
    va_list args;
    va_start(args, format);
    skr_vfail(error, code, format, args);
    va_end(args);
    return code;
}

void skr_succeed(skr_error *error) {
    if (error != nullptr) {
        error->code = SKR_OK;
        error->message[0] = '\0';
    }
}
