// Descriptions of operating-system failures, in the one form every message
// uses: the system's text for the error number, then " (os error N)", e.g.
// "Broken pipe (os error 32)".
#ifndef VORNIK_PROTOCOL_OS_ERROR_H_
#define VORNIK_PROTOCOL_OS_ERROR_H_

#include <string>

#include "protocol/result.h"

namespace vornik {

FailureText describe_os_error(int errnum);

}  // namespace vornik

#endif  // VORNIK_PROTOCOL_OS_ERROR_H_
