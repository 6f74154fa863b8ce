// The error codes' names, for the messages and logs of a program built on the library.
#include "skerrow/common.h"

const char *skr_error_code_name(int code) {
    switch (code) {
        case SKR_OK:
            return "SKR_OK";
        case SKR_ERR_MEMORY:
            return "SKR_ERR_MEMORY";
        case SKR_ERR_FORMAT:
            return "SKR_ERR_FORMAT";
        case SKR_ERR_OPEN:
            return "SKR_ERR_OPEN";
        case SKR_ERR_HEADER:
            return "SKR_ERR_HEADER";
        case SKR_ERR_READ:
            return "SKR_ERR_READ";
        case SKR_ERR_GL:
            return "SKR_ERR_GL";
        default:
            return nullptr;
    }
}
