#pragma once
// Raised by components placed where they cannot live, or changed in a way
// their state forbids; the text says which.
#include <stdexcept>

class EInvalidOperation : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};
