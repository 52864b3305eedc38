// Descriptions of operating-system failures, in the one form every message
// uses: the system's text for the error number, followed by the number
// (doc/messages.md shows the form).
#ifndef VORNIK_BASE_OS_OS_ERROR_H_
#define VORNIK_BASE_OS_OS_ERROR_H_

#include <string>

#include "base/result.h"

namespace vornik {

FailureText describe_os_error(int errnum);

}  // namespace vornik

#endif  // VORNIK_BASE_OS_OS_ERROR_H_
