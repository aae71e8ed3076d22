#pragma once
// Small helpers shared by the socket's own files; no part of its interface.
#include "update/net/net_errors.h"

#include <cerrno>

namespace socket_detail {

inline int lastNetError()
{
    return NetErrorFromErrno(errno);
}

} // namespace socket_detail
