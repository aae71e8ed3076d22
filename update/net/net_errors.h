#pragma once
// Exceptions of the socket library and the Windows Sockets error numbers and
// texts: users see those numbers in messages, so errno is mapped once here.
#include <stdexcept>
#include <string>

class ENetException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class ENetTimerException : public ENetException
{
public:
    using ENetException::ENetException;
};

class ESocketException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class ELoggerException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace wsa {
constexpr int EINTR_ = 10004;
constexpr int EINVAL_ = 10022;
constexpr int EWOULDBLOCK_ = 10035;
constexpr int ENOTSOCK_ = 10038;
constexpr int ECONNABORTED_ = 10053;
constexpr int ECONNRESET_ = 10054;
constexpr int ENOTCONN_ = 10057;
constexpr int ECONNREFUSED_ = 10061;
constexpr int NOTINITIALISED_ = 10093;
constexpr int HOST_NOT_FOUND_ = 11001;
constexpr int TRY_AGAIN_ = 11002;
constexpr int NO_RECOVERY_ = 11003;
constexpr int NO_DATA_ = 11004;
} // namespace wsa

// The Windows Sockets number of an errno value; one with no such number gets
// 30000 + errno so its text reads "Not a WinSock error".
int NetErrorFromErrno(int err);
// The number of a getaddrinfo() result (EAI_SYSTEM goes through errno).
int NetErrorFromGai(int rc, int err);

std::string NetSocketErrorDesc(int code);
// desc + " (#" + code + ")"
std::string NetSocketErrorMsgFromCode(int code);
// The system's English text for an errno value + " (#" + code + ")".
std::string SysErrorMsgFromCode(int code);
