// The root certificate authorities built into the program: the PEM text of
// the Mozilla root set, embedded at build time. Nothing at run time (no file,
// no environment variable) adds to or changes it.
#ifndef VORNIK_SRC_HTTP_ROOT_CERTIFICATES_H_
#define VORNIK_SRC_HTTP_ROOT_CERTIFICATES_H_

#include <string_view>

namespace vornik {

// Concatenated PEM certificates; static storage, valid for the whole run.
std::string_view builtin_root_certificates();

}  // namespace vornik

#endif  // VORNIK_SRC_HTTP_ROOT_CERTIFICATES_H_
